#pragma once
// Bonus and BonusTrigger: an advert-paid bonus placed in the cafe. Walking into the trigger
// stops the player and opens the bonus's panel, which offers its authored effect (money,
// filled shelves) for a rewarded video; the bonus then hides for a random time, or for good
// once a one-time bonus was taken (saved under its name + "_get_once").
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace cafe {

class BonusTrigger;

struct Bonus {
    std::string name;       // builds the saved key
    std::string placement;  // the rewarded video's placement
    int id = 0;             // authored; not read
    bool oneTimeOnly = false;
    int secondsToResetMin = 60;         // the wait before it is offered again, in whole seconds:
    int secondsToResetMax = 120;        // minimum included, maximum excluded
    engine::Ref<BonusTrigger> trigger;  // the owner, set by Initialize
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Button> activateButton;  // accept: watch the video
    engine::Ref<engine::Button> noButton;        // decline
    engine::Ref<engine::Text> fieldToChange;     // optional label on the panel
    std::string fieldText;
    engine::EventList effect;  // what the video pays

    // Takes its trigger, binds the panel's buttons and writes the label.
    void Initialize(BonusTrigger& bonusTrigger);
    // Opens the panel and stops the player where it stands.
    void ShowBonusPanel();
    void HideBonusPanel();
    // Hides the bonus and waits to offer it again.
    void InitialHideBonus();
    // Accept: plays the video; the panel stays open when there is none.
    void GetBonus();
    void InvokeEffect();
    // Taken for good: a one-time bonus whose video was started.
    bool TakenForGood() const;
    // Waits a random time, then shows the trigger again unless taken for good.
    static engine::Routine WaitToReset(engine::Ref<BonusTrigger> owner);
};

class BonusTrigger : public engine::Behaviour {
  public:
    Bonus bonus;
    // Bonuses taken in this run (for `cafe sim`).
    static int taken;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace cafe

#pragma once
// BotExtrasHand: the bot's finger on the advert-paid extras and the prompts over the cafe. It
// answers the rating prompt (which lies over everything under it, a bonus panel included), takes
// a bonus whose panel is open (the player walked into it) and the booster worth its video when
// its button is offered, with a touch on the button as a person would, and keeps its hands
// still while a video plays.
#include <vector>

#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace cafe {
class BonusTrigger;
class BoosterController;
class RateUsPanel;
}  // namespace cafe

namespace cafe::app {

class BotExtrasHand {
  public:
    // Finds the scene's bonuses, boosters and rating prompt, once, when the scene has started.
    void Find(engine::Scene& scene);
    // One frame of the hand; true while it is busy (a touch down, a panel or prompt open, a
    // video on).
    bool Play(engine::Scene& scene);
    int touches() const { return touches_; }

    // Whether the booster of button `index` (0 profit, 1 capacity, 2 speed) is worth its video
    // now: the profit booster, while its effect is not on the player already (a second one
    // adds nothing while the first lasts, and costs a video's time all the same).
    static bool BoosterWanted(int index);
    static constexpr int kProfit = 0;

  private:
    bool AnswerRatePrompt(engine::Scene& scene);
    bool TakeBonus();
    bool TakeBooster();

    bool down_ = false;
    bool triedYes_ = false;  // the open panel's watch button was touched (no video: decline)
    std::vector<const engine::GameObject*> pressed_;  // booster buttons taken, still offered
    int touches_ = 0;
    bool found_ = false;
    std::vector<engine::Ref<BonusTrigger>> triggers_;
    std::vector<engine::Ref<BoosterController>> boosters_;
    std::vector<engine::Ref<RateUsPanel>> prompts_;
};

}  // namespace cafe::app

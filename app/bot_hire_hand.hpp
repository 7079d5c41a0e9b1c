#pragma once
// BotHireHand: the bot's finger on the hiring panels. When the wallet can pay for the next
// worker or level of a panel (or a level waits for a rewarded video), the bot walks into that
// panel's trigger by its hiring spot; once the panel is open the hand touches the buy, upgrade or
// advert button of each row it can pay for, one touch at a time, and closes the panel with its
// close button when nothing more is within reach. It reads the panel only to know where to
// touch and where to walk; hires and levels are granted because the buttons are pressed.
#include <optional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class BoxCollider;
class Button;
class Scene;
}  // namespace engine

namespace cafe {
class TriggerWorkerPanel;
class WorkerManager;
}  // namespace cafe

namespace cafe::app {

class BotHireHand {
  public:
    // Finds the scene's hiring panels, each with its trigger volume and its close button (none:
    // the hand never moves).
    void Find(engine::Scene& scene);

    // Where the player should walk for the hand's next step, given the wallet: into the
    // trigger when a step the wallet can pay waits and the panel is closed, out of it first
    // when the player already stands inside a closed panel's trigger, or nothing.
    std::optional<engine::Vector3> WalkTo(long long coins, engine::Vector3 player) const;

    // One frame of the hand; feeds the touches the next frame sees. True while the hand is on
    // the open panel (the bot keeps its other hand off the stick meanwhile).
    bool Play();

    // Touches that granted a step (a hire or a level).
    int granted() const { return granted_; }
    bool found() const;

  private:
    struct Panel {
        engine::Ref<WorkerManager> manager;
        engine::Ref<engine::BoxCollider> volume;  // the trigger that opens it
        engine::Ref<engine::Button> close;
    };
    // The button of the row of worker `i` of `m` for its next step, when it shows and can be
    // pressed.
    static engine::Button* NextButton(const WorkerManager& m, int i);
    static engine::Button* AdButton(const WorkerManager& m, int i);
    // A step the panel would offer now that the wallet can pay (or an advert step).
    static bool Affordable(const WorkerManager& m, long long coins);
    // Levels gained by every worker so far.
    int Levels() const;
    // The panel on screen, or null.
    const Panel* Open() const;
    bool Tap(engine::Button& button);

    std::vector<Panel> panels_;
    bool down_ = false;
    int wait_ = 0;           // frames to let the panel answer a touch
    int taps_ = 0;           // touches since the panel was opened
    int levelsBefore_ = 0;   // levels when the last touch went down
    int restFor_ = 0;        // frames before the bot walks to the panel again
    int reopenFor_ = 0;      // frames a hire's closed panel is given to open again
    bool gaveUp_ = false;    // the open panel would not close
    bool adTapped_ = false;  // a rewarded video was asked for in this visit
    int granted_ = 0;
};

}  // namespace cafe::app

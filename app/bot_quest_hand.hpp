#pragma once
// BotQuestHand: the bot's finger on the quest window. When a quest's reward is waiting it
// opens the window with a touch on the window's button, touches each reward button that shows
// and closes the window with its close button, one touch at a time, as a person would. It
// reads the window only to know where to touch; the rewards are paid because the buttons are.
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Button;
class Scene;
}  // namespace engine

namespace cafe {
class QuestSystem;
}

namespace cafe::app {

class BotQuestHand {
  public:
    // Finds the scene's quest window and the buttons that open and close it (none: the hand
    // never moves).
    void Find(engine::Scene& scene);

    // One frame of the hand; feeds the touches the next frame sees. True while the hand is on
    // the window (the bot keeps its other hand off the stick meanwhile).
    bool Play();

    // Reward buttons touched that took the reward.
    int claimed() const { return claimed_; }
    // The scene has a quest window with a button that opens it.
    bool found() const;

  private:
    // A finger down over the middle of `button`, when a touch there reaches it.
    bool Tap(engine::Button& button);

    engine::Ref<QuestSystem> window_;
    engine::Ref<engine::Button> open_;
    engine::Ref<engine::Button> close_;
    engine::Ref<engine::Button> tapped_;  // the reward button touched last, until it answers
    bool down_ = false;
    int wait_ = 0;         // frames to let the window answer a touch
    int taps_ = 0;         // touches since the window was opened
    int restFor_ = 0;      // frames before the window is opened again after a visit
    bool gaveUp_ = false;  // the open window would not close
    int claimed_ = 0;
};

}  // namespace cafe::app

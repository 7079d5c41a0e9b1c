#pragma once
// BotExtrasHand: the bot's finger on the advert-paid extras. It takes a bonus whose panel is
// open (the player walked into it) and a booster whose button is offered, with a touch on the
// button as a person would, and keeps its hands still while a video plays.
#include <vector>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace cafe::app {

class BotExtrasHand {
  public:
    // One frame of the hand; true while it is busy (a touch down, a panel open, a video on).
    bool Play(engine::Scene& scene);
    int touches() const { return touches_; }

  private:
    bool down_ = false;
    bool triedYes_ = false;  // the open panel's watch button was touched (no video: decline)
    std::vector<const engine::GameObject*> pressed_;  // booster buttons taken, still offered
    int touches_ = 0;
};

}  // namespace cafe::app

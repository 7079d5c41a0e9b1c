#pragma once
// BotExtrasHand: the bot's finger on the advert-paid extras. It takes a bonus whose panel is
// open (the player walked into it) and a booster whose button is offered, with a touch on the
// button as a person would, and keeps its hands still while a video plays.
#include <vector>

#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace cafe {
class BonusTrigger;
class BoosterController;
}  // namespace cafe

namespace cafe::app {

class BotExtrasHand {
  public:
    // Finds the scene's bonuses and boosters, once, when the scene has started.
    void Find(engine::Scene& scene);
    // One frame of the hand; true while it is busy (a touch down, a panel open, a video on).
    bool Play(engine::Scene& scene);
    int touches() const { return touches_; }

  private:
    bool down_ = false;
    bool triedYes_ = false;  // the open panel's watch button was touched (no video: decline)
    std::vector<const engine::GameObject*> pressed_;  // booster buttons taken, still offered
    int touches_ = 0;
    bool found_ = false;
    std::vector<engine::Ref<BonusTrigger>> triggers_;
    std::vector<engine::Ref<BoosterController>> boosters_;
};

}  // namespace cafe::app

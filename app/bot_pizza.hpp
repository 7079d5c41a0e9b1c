#pragma once
// BotPizza: the bot's finger in the oven's slicing game. Once the camera has reached the
// close-up and no slice is under way, it swipes quickly across the screen, each swipe turned
// a third of a half-turn from the last, so the three slices part the pizza into six even
// pieces. It reads the game only to know when to swipe; the slices come from the swipes.
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Scene;
}

namespace cafe {
class PizzaCut;
}

namespace cafe::app {

class BotPizza {
  public:
    void Find(engine::Scene& scene);
    // The slicing game that holds the player now, or null.
    PizzaCut* Running() const;

    // One frame of play in `game`; feeds the touches the next frame sees.
    void Play(PizzaCut& game);
    // Lifts the finger if it is down.
    void Release();

    int games() const { return games_; }
    int swipes() const { return swipes_; }

  private:
    std::vector<engine::Ref<PizzaCut>> games_in_scene_;
    engine::Ref<PizzaCut> playing_;
    bool down_ = false;
    int frame_ = 0;  // frames since the finger went down
    int wait_ = 0;
    engine::Vector2 from_{0, 0};
    engine::Vector2 by_{0, 0};
    int games_ = 0;
    int swipes_ = 0;
};

}  // namespace cafe::app

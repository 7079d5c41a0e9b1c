#pragma once
// BotKnife: the bot's finger in the prep table's cutting game. While the game wants cuts it
// presses the screen (which lowers the knife) and drags so that the blade sweeps across the
// ingredients still to be cut, lifting the finger at the end of each sweep so that the next
// sweep is a new pass of the blade; in the topping stage it taps once per piece. It reads the
// board only to aim; the knife moves because the finger does.
#include "engine/core/math.hpp"

namespace cafe {
class IngredientCut;
class IngredientDrop;
}  // namespace cafe

namespace cafe::app {

class BotKnife {
  public:
    // Whether a game on this table needs the bot's finger (or its hands off the stick) now.
    static bool Busy(const IngredientCut* cut, const IngredientDrop* topping);

    // One frame of play; feeds the touches the next frame sees.
    void Play(IngredientCut* cut, IngredientDrop* topping);
    // Lifts the finger if it is down.
    void Release();

    int sweeps() const { return sweeps_; }
    int taps() const { return taps_; }

  private:
    void Cut(IngredientCut& cut);
    void Tap();
    void Press();
    // Where the blade should go next, in the board's own horizontal plane.
    bool Aim(const IngredientCut& cut, engine::Vector2& sweepAxis, float& from, float& to,
             engine::Vector2& alongAxis, float& along) const;

    bool down_ = false;
    engine::Vector2 finger_{0, 0};
    int wait_ = 0;         // frames to wait before the next step
    float direction_ = 1;  // which way the next sweep goes across the blade's plane
    int stuck_ = 0;        // frames in which the knife did not move while dragged
    engine::Vector2 lastKnife_{0, 0};
    int sweeps_ = 0;
    int taps_ = 0;
};

}  // namespace cafe::app

#pragma once
// BotWalker: walks the player somewhere through the joystick alone, as a thumb would. It asks
// the navigation mesh for a path around the walls, holds the stick toward the next corner,
// eases off near the goal (the player's movement puts its destination a stick's length ahead)
// and lets go once there, so that the player stands still where stations want it still.
#include <cstddef>

#include "engine/core/math.hpp"
#include "engine/nav/navtypes.hpp"

namespace cafe::app {

class BotWalker {
  public:
    // How far ahead of the player a full push of the stick puts its destination.
    void set_reach(float stickReach) { stickReach_ = stickReach > 0 ? stickReach : 1; }

    // One frame toward `goal` from `from`; true once within `tolerance` of it (the stick is
    // then let go). Holds the joystick for the next frame.
    bool Toward(engine::Vector3 from, engine::Vector3 goal, float tolerance);
    // Lets go of the stick.
    void Stop();

    // Frames spent on the goal since it was last set.
    int framesOnGoal() const { return framesOnGoal_; }

  private:
    engine::Vector3 NextCorner(engine::Vector3 from, engine::Vector3 goal);

    float stickReach_ = 1;
    engine::NavPath path_;
    engine::Vector3 goal_{1e9f, 0, 1e9f};
    std::size_t corner_ = 1;
    int replanIn_ = 0;
    int framesOnGoal_ = 0;
};

}  // namespace cafe::app

#pragma once
// BotWalker: walks the player somewhere through the joystick alone, as a thumb would. It asks
// the navigation mesh for a path around the walls, holds the stick toward the next corner,
// eases off near the goal (the player's movement puts its destination a stick's length ahead)
// and lets go once there, so that the player stands still where stations want it still.
// Zones it is told to keep out of (a prep table's cutting zone, the bin) are walked around:
// a station acts on whoever steps in, so crossing one on the way would start a cutting game
// or throw the stack away.
#include <cstddef>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/nav/navtypes.hpp"

namespace cafe::app {

// A rectangle of floor, in world X and Z.
struct FloorArea {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    bool Contains(engine::Vector3 p, float margin = 0) const;
};

class BotWalker {
  public:
    // How far ahead of the player a full push of the stick puts its destination.
    void set_reach(float stickReach) { stickReach_ = stickReach > 0 ? stickReach : 1; }
    // How far the player's body reaches beyond its middle: how wide zones are walked around.
    void set_body(float radius) { body_ = radius > 0 ? radius : 0; }

    // One frame toward `goal` from `from`, keeping out of `avoid`; true once within
    // `tolerance` of it (the stick is then let go). Holds the joystick for the next frame.
    bool Toward(engine::Vector3 from, engine::Vector3 goal, float tolerance,
                const std::vector<FloorArea>& avoid = {});
    // Lets go of the stick.
    void Stop();

    // Frames spent on the goal since it was last set.
    int framesOnGoal() const { return framesOnGoal_; }
    // The corners of the path walked now, the player's place first.
    const std::vector<engine::Vector3>& corners() const { return path_.corners; }

    // Puts corners into `corners` (a path, first corner the start) wherever a leg would cross
    // one of `avoid` grown by `margin`, going round the area's nearer side over floor that
    // the navigation mesh has. An area holding either end of the path is not walked around.
    static void Detour(std::vector<engine::Vector3>& corners, const std::vector<FloorArea>& avoid,
                       float margin);

  private:
    engine::Vector3 NextCorner(engine::Vector3 from, engine::Vector3 goal,
                               const std::vector<FloorArea>& avoid);

    float stickReach_ = 1;
    float body_ = 0.4f;
    engine::NavPath path_;
    engine::Vector3 goal_{1e9f, 0, 1e9f};
    std::size_t corner_ = 1;
    int replanIn_ = 0;
    int framesOnGoal_ = 0;
};

}  // namespace cafe::app

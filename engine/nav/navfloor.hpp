#pragma once
// Markers the navigation mesh is built from when the scene has loaded:
//   NavFloor: a box whose top is walkable (a room's floor, a terrace, a ramp's landing).
//   NavStatic: a box or cylinder cut out of the walkable area for good (walls, counters).
// Static obstacles are cheaper than NavObstacle (they are part of the build and cost nothing
// afterwards) but cannot be switched; an enabled NavObstacle is carved at the build too.
// Switching a marker's object on or off rebuilds the tiles it covers before the next navigation
// step; moving one takes effect at the next NavSystem::Build, except that a static obstacle just
// switched on is watched until its shape holds still (it may be popping up from a flat scale)
// and its tiles are built again at its final size.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/nav/navtypes.hpp"

namespace engine {

class NavFloor : public Component {
  public:
    Vector3 center{0, 0, 0};  // in the object's own space
    Vector3 size{1, 1, 1};

    NavShape WorldShape() const;
    void OnActiveChanged(bool activeInHierarchy) override;
};

class NavStatic : public Component {
  public:
    NavShapeKind shape = NavShapeKind::Box;
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};
    float radius = 0.5f;
    float height = 2.0f;

    NavShape WorldShape() const;
    void OnActiveChanged(bool activeInHierarchy) override;
};

}  // namespace engine

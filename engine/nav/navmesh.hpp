#pragma once
// NavMesh: the navigation queries of the current scene, for behaviours that draw or test
// paths without an agent (the path lines on the floor).
#include "engine/core/math.hpp"
#include "engine/nav/navtypes.hpp"

namespace engine {

class NavMesh {
  public:
    // A path from `from` to `to` over the current scene's mesh. Both ends may lie a little
    // off the mesh (up to 2 m above or below it, half a metre beside it). True with the
    // corners when a path is found, also one that ends short of an unreachable target (status
    // Partial); false, with the path cleared, when an end is off the mesh.
    static bool CalculatePath(Vector3 from, Vector3 to, NavPath& path);
    // The point of the mesh nearest `p`, when one lies within `maxDistance`.
    static bool SamplePosition(Vector3 p, float maxDistance, Vector3& hit);
};

}  // namespace engine

#pragma once
// The plain values of navigation: the shapes a walkable area is built from, the settings of
// that build, and a path as the queries return it. No scene and no Detour types in here.
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class NavShapeKind { Box, Cylinder };

// A box or an upright cylinder in world space. `center` is the middle of the shape (the
// cylinder's too, halfway up); a box may be turned about Y by `yaw` degrees, the engine's way
// (a positive yaw turns +Z toward +X).
struct NavShape {
    NavShapeKind kind = NavShapeKind::Box;
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};  // box
    float radius = 0.5f;    // cylinder
    float height = 1.0f;    // cylinder
    float yaw = 0;          // box, degrees

    static NavShape Box(Vector3 center, Vector3 size, float yawDegrees = 0);
    static NavShape Cylinder(Vector3 center, float radius, float height);

    float bottom() const;
    float top() const;
    // The corners of a box's footprint, in order around it, at the height of its centre.
    void Footprint(Vector3 out[4]) const;
    // Half the extent of the footprint's bounding rectangle on X and Z.
    Vector2 FootprintHalfExtents() const;
    bool operator==(const NavShape&) const = default;
};

// How the walkable area is cut into cells, and the character it is made for. A cafe's
// characters are 0.3 to 0.5 m wide and its rooms 10 to 40 m across: 10 cm cells keep the
// aisles between tables open, and 6.4 m tiles keep a re-carve after an obstacle switch small.
struct NavBuildSettings {
    float cellSize = 0.1f;
    float cellHeight = 0.1f;
    float agentRadius = 0.4f;  // how far the walkable area keeps from walls and obstacles
    float agentHeight = 2.0f;  // clearance an agent needs above the floor
    float maxClimb = 0.4f;     // steps an agent walks up
    int tileSize = 64;         // cells along a tile's side
    int maxObstacles = 4096;   // run-time obstacles at once (a large one counts as several)
    bool operator==(const NavBuildSettings&) const = default;
};

// What the walkable area is made of: the tops of the floor boxes are walkable; the static
// obstacles are cut out of it for good.
struct NavBuildInput {
    std::vector<NavShape> floors;
    std::vector<NavShape> obstacles;
};

enum class NavPathStatus {
    Complete,  // ends at the asked-for point (or the nearest point on the mesh to it)
    Partial,   // the target cannot be reached: ends at the reachable point nearest to it
    Invalid,   // no path: an end is not on the mesh, or nothing was built
};

// The result of a path query: the corner points from the start to the end, both included.
struct NavPath {
    std::vector<Vector3> corners;
    NavPathStatus status = NavPathStatus::Invalid;

    void Clear() {
        corners.clear();
        status = NavPathStatus::Invalid;
    }
    // The length along the corners.
    float Length() const;
};

}  // namespace engine

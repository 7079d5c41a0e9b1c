#pragma once
// The physics' pure geometry: world-space boxes, spheres and capsules, their bounds, how deep
// two of them overlap and along which axes they can be pushed apart, and sweeps of a sphere
// (a ray is a sphere of radius 0) against them. No scene objects here.
#include <array>
#include <cstdint>

#include "engine/core/math.hpp"

namespace engine {

// An axis-aligned box in world space, by its corners.
struct Aabb {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    bool Contains(const Aabb& inner) const {
        return min.x <= inner.min.x && min.y <= inner.min.y && min.z <= inner.min.z &&
               max.x >= inner.max.x && max.y >= inner.max.y && max.z >= inner.max.z;
    }
    Aabb Expanded(float margin) const { return {min - Vector3(margin), max + Vector3(margin)}; }
    // The box swept along `delta` (both the start and the end are inside).
    Aabb Swept(Vector3 delta) const;
};

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

// One collider's shape placed in the world.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vector3 center{0, 0, 0};  // box and sphere centre; a capsule's midpoint
    // Box: unit axes in world space and half sizes along them.
    std::array<Vector3, 3> axes{Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    Vector3 half{0, 0, 0};
    // Capsule: the ends of its inner segment (both equal to `center` for a sphere).
    Vector3 a{0, 0, 0};
    Vector3 b{0, 0, 0};
    float radius = 0;  // sphere and capsule

    bool operator==(const WorldShape&) const = default;

    static WorldShape Box(Vector3 center, Quaternion rotation, Vector3 half);
    static WorldShape Sphere(Vector3 center, float radius);
    static WorldShape Capsule(Vector3 a, Vector3 b, float radius);

    Aabb Bounds() const;
    void Translate(Vector3 delta);
    // The point of the shape nearest to `p` (`p` itself when it is inside).
    Vector3 ClosestPoint(Vector3 p) const;
    bool Contains(Vector3 p) const;
};

// Moving the second shape by `normal * depth` (or the first by the opposite) parts them.
struct Separation {
    Vector3 normal{0, 1, 0};  // unit, pointing from the first shape toward the second
    float depth = 0;
};

// How two overlapping shapes can be parted: the smallest way first, then others (box faces,
// other axes) that a body frozen along some axes may need instead, in no particular order.
struct Contact {
    int count = 0;
    std::array<Separation, 15> ways{};
    const Separation& smallest() const { return ways[0]; }
};

// True when the shapes overlap by more than touching; `out` then says how to part them.
bool Penetration(const WorldShape& first, const WorldShape& second, Contact& out);
bool Overlap(const WorldShape& first, const WorldShape& second);

// A sphere of `radius` moving from `origin` along the unit `direction`.
struct SweepHit {
    float distance = 0;       // how far the sphere's centre travelled to the contact
    Vector3 point{0, 0, 0};   // the contact point on the shape
    Vector3 normal{0, 1, 0};  // the shape's surface normal there, toward the sphere
};
// A sphere that overlaps the shape at its start hits at distance 0 (normal: against the
// direction, point: the shape's point nearest the origin).
bool SphereSweep(const WorldShape& shape, Vector3 origin, float radius, Vector3 direction,
                 float maxDistance, SweepHit& hit);

// Closest points of the segments p1-q1 and p2-q2: parameters s, t in [0, 1].
void ClosestOnSegments(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, float& s, float& t);

}  // namespace engine

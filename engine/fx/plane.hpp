#pragma once
// Plane: a flat cut through space, as a unit normal and the signed distance of the origin
// from it (points p with dot(normal, p) + distance == 0 lie on it). The positive side is the
// one the normal points to. Authored as a record {"normal": [x, y, z], "distance": d}.
#include <glm/mat4x4.hpp>

#include "engine/core/math.hpp"

namespace engine {

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;

    Plane() = default;
    // The plane through `point` facing `normal` (normalised; a zero normal faces up).
    Plane(Vector3 normal, Vector3 point);
    Plane(Vector3 normal, float distance);

    float GetDistanceToPoint(Vector3 point) const { return glm::dot(normal, point) + distance; }
    // True on the positive side (strictly).
    bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0; }
    Vector3 ClosestPointOnPlane(Vector3 point) const;
    Plane flipped() const { return Plane(-normal, -distance); }

    // This world-space plane seen from a space whose local-to-world matrix is `localToWorld`
    // (any position, rotation and scale, non-uniform included).
    Plane ToLocal(const glm::mat4& localToWorld) const;
    // This plane of a local space, in world space.
    Plane ToWorld(const glm::mat4& localToWorld) const;

    bool operator==(const Plane&) const = default;
};

}  // namespace engine

/*
 * Boxes are stored as centre and half sizes, so growing one goes through its corners and back by
 * way of SetMinMax.
 */
#include "engine/fx/bounds.hpp"

#include <glm/common.hpp>

namespace engine {

Bounds Bounds::FromMinMax(Vector3 min, Vector3 max) {
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}

// Corners 1 and 5 give extent 2 and centre 3. The corners are not sorted: a min above max leaves
// negative extents, and Contains then rejects every point.
void Bounds::SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
}

// A default box is a point at the origin, so growing from it takes in the origin too.
void Bounds::Encapsulate(Vector3 point) {
    SetMinMax(glm::min(min(), point), glm::max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

void Bounds::Expand(float amount) { extents += Vector3(amount * 0.5f); }

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z &&
           b0.z <= a1.z;
}

Vector3 Bounds::ClosestPoint(Vector3 p) const { return glm::clamp(p, min(), max()); }

}  // namespace engine

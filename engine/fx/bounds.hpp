#pragma once
// Bounds: an axis-aligned box in world space, kept as a centre and half sizes. Renderers
// report theirs, the blade tests contact with them, and motion effects take their centres.
#include "engine/core/math.hpp"

namespace engine {

struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};  // half the size along each axis

    Bounds() = default;
    Bounds(Vector3 center, Vector3 size) : center(center), extents(size * 0.5f) {}
    static Bounds FromMinMax(Vector3 min, Vector3 max);

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 min, Vector3 max);

    // Grows to take in the point (or the other box).
    void Encapsulate(Vector3 point);
    void Encapsulate(const Bounds& other);
    // Grows the size by `amount` along every axis.
    void Expand(float amount);
    // Both include the faces: a point on a face is contained, boxes that touch intersect.
    bool Contains(Vector3 point) const;
    bool Intersects(const Bounds& other) const;
    Vector3 ClosestPoint(Vector3 point) const;

    bool operator==(const Bounds&) const = default;
};

}  // namespace engine

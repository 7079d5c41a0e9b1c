/*
 * Makes box and cylinder shapes, derives their vertical span and their footprint on X and Z from
 * centre, size and yaw, and sums a path's length.
 */
#include "engine/nav/navtypes.hpp"

#include <cmath>

namespace engine {

NavShape NavShape::Box(Vector3 center, Vector3 size, float yawDegrees) {
    NavShape s;
    s.kind = NavShapeKind::Box;
    s.center = center;
    s.size = size;
    s.yaw = yawDegrees;
    return s;
}

NavShape NavShape::Cylinder(Vector3 center, float radius, float height) {
    // The box fields keep their defaults, because equality compares them for cylinders too.
    NavShape s;
    s.kind = NavShapeKind::Cylinder;
    s.center = center;
    s.radius = radius;
    s.height = height;
    return s;
}

float NavShape::bottom() const {
    return center.y - 0.5f * (kind == NavShapeKind::Box ? size.y : height);
}

float NavShape::top() const {
    return center.y + 0.5f * (kind == NavShapeKind::Box ? size.y : height);
}

void NavShape::Footprint(Vector3 out[4]) const {
    const float a = yaw * 3.14159265358979f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    const float hx = 0.5f * std::abs(size.x), hz = 0.5f * std::abs(size.z);
    // Neighbouring entries share an edge, so the corners run around the outline.
    const float local[4][2] = {{-hx, -hz}, {-hx, hz}, {hx, hz}, {hx, -hz}};
    for (int i = 0; i < 4; ++i) {
        const float lx = local[i][0], lz = local[i][1];
        // The engine's yaw turns +Z toward +X.
        out[i] = {center.x + lx * c + lz * s, center.y, center.z - lx * s + lz * c};
    }
}

Vector2 NavShape::FootprintHalfExtents() const {
    if (kind == NavShapeKind::Cylinder) return {radius, radius};
    const float a = yaw * 3.14159265358979f / 180.0f;
    const float c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const float hx = 0.5f * std::abs(size.x), hz = 0.5f * std::abs(size.z);
    // The absolute sine and cosine pick the farthest corner on each axis: a 4 by 2 box gives {2,
    // 1} unturned and {1, 2} at 90 degrees.
    return {hx * c + hz * s, hx * s + hz * c};
}

float NavPath::Length() const {
    float total = 0;
    // Starting at 1 gives length 0 for an empty or single-corner path.
    for (std::size_t i = 1; i < corners.size(); ++i)
        total += Magnitude(corners[i] - corners[i - 1]);
    return total;
}

}  // namespace engine

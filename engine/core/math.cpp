/*
 * Implements the rotation, vector and colour helpers on top of glm. Angles enter and leave in
 * degrees and are converted through kDeg at the glm and standard library calls. Rotations are
 * built from AngleAxis, and ToEuler takes them apart again in the same Z, X, Y order.
 */
#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0 to
    // keep the result below 360.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

bool ApproxEqual(Vector2 a, Vector2 b) {
    Vector2 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}
bool ApproxEqual(Vector3 a, Vector3 b) {
    Vector3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

float Magnitude(Vector3 v) { return std::sqrt(glm::dot(v, v)); }

Vector3 Normalized(Vector3 v) {
    float m = Magnitude(v);
    return m > 0.00001f ? v / m : Vector3(0);
}

Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

Quaternion AngleAxis(float degrees, Vector3 axis) {
    return glm::angleAxis(degrees * kDeg, Normalized(axis));
}

Quaternion FromEuler(Vector3 d) {
    // Applied Z first, then X, then Y.
    return AngleAxis(d.y, vec::up) * AngleAxis(d.x, vec::right) * AngleAxis(d.z, vec::forward);
}

Vector3 ToEuler(Quaternion q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes a matrix by column first; this lets the formulas below read as row, column.
    auto R = [&](int row, int col) { return m[col][row]; };
    float sx = -R(1, 2);
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // Looking straight up or down, yaw and roll turn about the same axis, so only their
        // combination can be recovered. Roll is set to 0 and yaw carries it all.
        x = sx > 0 ? 3.14159265f / 2 : -3.14159265f / 2;
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0;
    }
    return {Wrap360(x / kDeg), Wrap360(y / kDeg), Wrap360(z / kDeg)};
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    Vector3 z = Normalized(forward);
    if (Magnitude(z) == 0) return Identity();
    Vector3 x = glm::cross(up, z);
    // With up parallel to forward the cross product vanishes, so another axis stands in: right,
    // unless forward lies close to it. Forward (0,1,0) gives x = (0,0,1).
    if (Magnitude(x) < 1e-6f) x = glm::cross(std::abs(z.x) < 0.9f ? vec::right : vec::forward, z);
    x = Normalized(x);
    Vector3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) { return glm::slerp(a, b, t); }

float Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from
    // pushing acos outside its domain.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) / kDeg;
}

Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

namespace {
unsigned char Channel8(float v) {
    // The negated test is true for NaN, which would otherwise reach the integer cast. An input of
    // 0.5 gives 127.5 and rounds to 128.
    if (!(v > 0)) return 0;  // NaN as well
    // nearbyint rounds by the current mode: to nearest, ties to even.
    return static_cast<unsigned char>(std::nearbyint(std::min(v, 1.0f) * 255.0f));
}
}  // namespace

Color32 ToColor32(Color c) { return {Channel8(c.r), Channel8(c.g), Channel8(c.b), Channel8(c.a)}; }

Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

}  // namespace engine

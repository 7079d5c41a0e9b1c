#pragma once
// Vector, rotation and colour types of the engine, on glm.
// Axes: +X right, +Y up, +Z forward. Euler angles are degrees, applied Z, then X, then Y
// (yaw last), so a positive yaw turns +Z toward +X.
#include <climits>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// A colour of four 8-bit channels, as the interface stores ready-made tints.
struct Color32 {
    unsigned char r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color32&) const = default;
};
// Each channel clamped to 0..1, times 255, rounded to nearest with ties to even.
Color32 ToColor32(Color c);
// Each channel divided by 255.
Color ToColor(Color32 c);

namespace vec {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 forward{0, 0, 1};
}  // namespace vec

// A half-line: camera picking and physics queries. `direction` is of unit length.
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The engine's vector equality: the squared length of the difference is below 1e-10.
bool ApproxEqual(Vector2 a, Vector2 b);
bool ApproxEqual(Vector3 a, Vector3 b);

float Magnitude(Vector3 v);
// v / |v|, or zero when |v| is not greater than 0.00001.
Vector3 Normalized(Vector3 v);

Quaternion Identity();
Quaternion FromEuler(Vector3 degrees);
// Euler angles in degrees, each in [0, 360).
Vector3 ToEuler(Quaternion q);
Quaternion AngleAxis(float degrees, Vector3 axis);
// The rotation whose forward is `forward` and whose up is as close to `up` as it can be.
Quaternion LookRotation(Vector3 forward, Vector3 up = vec::up);
Quaternion Slerp(Quaternion a, Quaternion b, float t);
float Angle(Quaternion a, Quaternion b);
Vector3 Lerp(Vector3 a, Vector3 b, float t);

// a * b held at the limits of int instead of overflowing: counts and capacities scaled from
// authored or saved values.
constexpr int ClampedProduct(int a, int b) {
    const long long p = static_cast<long long>(a) * b;
    return p > INT_MAX ? INT_MAX : p < INT_MIN ? INT_MIN : static_cast<int>(p);
}

}  // namespace engine

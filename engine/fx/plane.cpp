#include "engine/fx/plane.hpp"

#include "engine/core/registry.hpp"

namespace engine {

namespace {
Vector3 UnitOrUp(Vector3 n) {
    Vector3 u = Normalized(n);
    return u == Vector3(0) ? vec::up : u;
}
}  // namespace

Plane::Plane(Vector3 n, Vector3 point) : normal(UnitOrUp(n)), distance(-glm::dot(normal, point)) {}

Plane::Plane(Vector3 n, float d) {
    float m = Magnitude(n);
    if (m > 0.00001f) {
        normal = n / m;
        distance = d / m;
    } else {
        normal = vec::up;
        distance = d;
    }
}

Vector3 Plane::ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }

// A local point p is at m * p in the world, so dot(n, A p + t) + d splits into a local
// normal A^T n and a local distance dot(n, t) + d; the constructor rescales both.
Plane Plane::ToLocal(const glm::mat4& m) const {
    glm::mat3 a(m);
    Vector3 t(m[3]);
    return Plane(glm::transpose(a) * normal, glm::dot(normal, t) + distance);
}

Plane Plane::ToWorld(const glm::mat4& m) const { return ToLocal(glm::inverse(m)); }

CAFE_REGISTER_RECORD(Plane) {
    type.Field("normal", &Plane::normal).Field("distance", &Plane::distance);
}

}  // namespace engine

#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

Collider::~Collider() {
    // Normally gone already through OnDisable; this covers a collider freed some other way.
    if (slot_.system) slot_.system->Remove(*this);
}

void Collider::Awake() {
    if (Scene* scene = gameObject().scene()) scene->System<PhysicsSystem>();
}

void Collider::OnEnable() {
    if (Scene* scene = gameObject().scene()) scene->System<PhysicsSystem>().Add(*this);
}

void Collider::OnDisable() {
    if (slot_.system) slot_.system->Remove(*this);
}

namespace {
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

WorldShape BoxCollider::worldShape() const {
    const Transform& t = transform();
    return WorldShape::Box(t.TransformPoint(center), t.rotation(), size * t.lossyScale() * 0.5f);
}

Collider::ShapeKey BoxCollider::shapeKey() const {
    return {{1, center.x, center.y, center.z, size.x, size.y, size.z, 0}};
}

WorldShape SphereCollider::worldShape() const {
    const Transform& t = transform();
    const Vector3 s = t.lossyScale();
    return WorldShape::Sphere(t.TransformPoint(center),
                              radius * std::max(std::fabs(s.x), MaxAbs(s.y, s.z)));
}

Collider::ShapeKey SphereCollider::shapeKey() const {
    return {{2, center.x, center.y, center.z, radius, 0, 0, 0}};
}

WorldShape CapsuleCollider::worldShape() const {
    const Transform& t = transform();
    const Vector3 s = glm::abs(t.lossyScale());
    const int axis = direction >= 0 && direction <= 2 ? direction : 1;
    const int j = (axis + 1) % 3, k = (axis + 2) % 3;
    const float r = std::fabs(radius) * std::max(s[j], s[k]);
    const float half = std::max(0.0f, std::fabs(height) * s[axis] * 0.5f - r);
    Vector3 along(0);
    along[axis] = 1;
    const Vector3 c = t.TransformPoint(center);
    const Vector3 d = t.rotation() * along * half;
    return WorldShape::Capsule(c - d, c + d, r);
}

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    return {{3, center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0}};
}

CAFE_REGISTER(Collider) {
    type.Base<Behaviour>()
        .Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center);
}

CAFE_REGISTER(BoxCollider) { type.Base<Collider>().Field("size", &BoxCollider::size); }

CAFE_REGISTER(SphereCollider) { type.Base<Collider>().Field("radius", &SphereCollider::radius); }

CAFE_REGISTER(CapsuleCollider) {
    type.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Property<int>(
            "direction", [](CapsuleCollider& c) { return c.direction; },
            [](CapsuleCollider& c, const int& d) {
                if (d < 0 || d > 2)
                    throw ContentError("a capsule's direction is 0 (X), 1 (Y) or 2 (Z), not " +
                                       std::to_string(d));
                c.direction = d;
            });
}

}  // namespace engine

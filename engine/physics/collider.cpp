/*
 * Keeps each collider registered with its scene's PhysicsSystem and turns its authored numbers
 * into a shape in the world. Enabling adds the collider to the system; after that, setters, layer
 * changes and moves only send a note with the slot's index, and the system asks for worldShape()
 * and shapeKey() when it needs them. While the slot has no system, a setter just stores its value.
 * The registrations at the end route content through the same setters, so loaded values send the
 * same notes.
 */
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
    // Goes through the slot, not the scene, so a collider that was never added does nothing here.
    if (slot_.system) slot_.system->Remove(*this);
}

void Collider::set_isTrigger(bool value) {
    if (value == isTrigger_) return;
    isTrigger_ = value;
    // Sent as a change of kind, like the layer: shapeKey() does not hold the trigger flag, so a
    // shape note could not show the difference.
    if (slot_.system) slot_.system->NoteKindChanged(slot_.index);
}

void Collider::LayerChanged() {
    if (slot_.system) slot_.system->NoteKindChanged(slot_.index);
}

void Collider::WorldPoseChanged() {
    if (slot_.system) slot_.system->NotePoseChanged(slot_.index);
}

void Collider::ShapeChanged() {
    if (slot_.system) slot_.system->NoteShapeChanged(slot_.index);
}

void Collider::set_center(Vector3 value) {
    // Unequal to itself when not a number: written, and then left out by the physics.
    if (value == center_) return;
    center_ = value;
    ShapeChanged();
}

void BoxCollider::set_size(Vector3 value) {
    if (value == size_) return;
    size_ = value;
    ShapeChanged();
}

void SphereCollider::set_radius(float value) {
    if (value == radius_) return;
    radius_ = value;
    ShapeChanged();
}

void CapsuleCollider::set_radius(float value) {
    if (value == radius_) return;
    radius_ = value;
    ShapeChanged();
}

void CapsuleCollider::set_height(float value) {
    if (value == height_) return;
    height_ = value;
    ShapeChanged();
}

void CapsuleCollider::set_direction(int value) {
    if (value == direction_) return;
    direction_ = value;
    ShapeChanged();
}

namespace {
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

WorldShape BoxCollider::worldShape() const {
    const Transform& t = transform();
    // Half extents, scaled per axis: size (1, 2, 1) under scale (2, 1, 1) gives (1, 1, 0.5). The
    // centre goes through the whole transform, so its offset is scaled and turned too.
    return WorldShape::Box(t.TransformPoint(center()), t.rotation(), size_ * t.lossyScale() * 0.5f);
}

Collider::ShapeKey BoxCollider::shapeKey() const {
    // The first number tells the kinds of shape apart, so a box never equals a sphere with the
    // same values. The transform is left out: moving the object does not change the key.
    return {{1, center().x, center().y, center().z, size_.x, size_.y, size_.z, 0}};
}

WorldShape SphereCollider::worldShape() const {
    const Transform& t = transform();
    const Vector3 s = t.lossyScale();
    // A sphere cannot stretch, so the largest scale counts, without its sign: radius 0.5 under
    // scale (1, -3, 2) becomes 1.5.
    return WorldShape::Sphere(t.TransformPoint(center()),
                              radius_ * std::max(std::fabs(s.x), MaxAbs(s.y, s.z)));
}

Collider::ShapeKey SphereCollider::shapeKey() const {
    return {{2, center().x, center().y, center().z, radius_, 0, 0, 0}};
}

WorldShape CapsuleCollider::worldShape() const {
    const Transform& t = transform();
    const Vector3 s = glm::abs(t.lossyScale());
    // The setter takes any int, so a direction outside 0 to 2 is read as Y here and the indexing
    // below stays in range.
    const int axis = direction_ >= 0 && direction_ <= 2 ? direction_ : 1;
    const int j = (axis + 1) % 3, k = (axis + 2) % 3;
    const float r = std::fabs(radius_) * std::max(s[j], s[k]);
    // From the centre to the middle of a cap. Height 2 and radius 0.5 give 1 - 0.5 = 0.5; under
    // scale (2, 1, 1) the radius grows to 1, the result is 0 and the capsule becomes a sphere.
    const float half = std::max(0.0f, std::fabs(height_) * s[axis] * 0.5f - r);
    Vector3 along(0);
    along[axis] = 1;
    const Vector3 c = t.TransformPoint(center());
    const Vector3 d = t.rotation() * along * half;
    return WorldShape::Capsule(c - d, c + d, r);
}

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    return {{3, center().x, center().y, center().z, radius_, height_,
             static_cast<float>(direction_), 0}};
}

CAFE_REGISTER(Collider) {
    type.Base<Behaviour>()
        .Property<bool>(
            "isTrigger", [](Collider& c) { return c.isTrigger(); },
            [](Collider& c, const bool& v) { c.set_isTrigger(v); })
        .Property<Vector3>(
            "center", [](Collider& c) { return c.center(); },
            [](Collider& c, const Vector3& v) { c.set_center(v); });
}

CAFE_REGISTER(BoxCollider) {
    type.Base<Collider>().Property<Vector3>(
        "size", [](BoxCollider& c) { return c.size(); },
        [](BoxCollider& c, const Vector3& v) { c.set_size(v); });
}

CAFE_REGISTER(SphereCollider) {
    type.Base<Collider>().Property<float>(
        "radius", [](SphereCollider& c) { return c.radius(); },
        [](SphereCollider& c, const float& v) { c.set_radius(v); });
}

CAFE_REGISTER(CapsuleCollider) {
    type.Base<Collider>()
        .Property<float>(
            "radius", [](CapsuleCollider& c) { return c.radius(); },
            [](CapsuleCollider& c, const float& v) { c.set_radius(v); })
        .Property<float>(
            "height", [](CapsuleCollider& c) { return c.height(); },
            [](CapsuleCollider& c, const float& v) { c.set_height(v); })
        .Property<int>(
            "direction", [](CapsuleCollider& c) { return c.direction(); },
            [](CapsuleCollider& c, const int& d) {
                // Checked for content only, which gets an error with the bad number; code that
                // calls the setter directly falls back to Y.
                if (d < 0 || d > 2)
                    throw ContentError("a capsule's direction is 0 (X), 1 (Y) or 2 (Z), not " +
                                       std::to_string(d));
                c.set_direction(d);
            });
}

}  // namespace engine

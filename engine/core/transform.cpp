/*
 * Keeps an object's local pose and works out its world matrix, rotation and scale from the parents
 * only when asked. Setters write local values, converting from world space where needed, and call
 * MarkDirty; Invalidate then marks derived values stale down the subtree, bumps versions and tells
 * watchers. The next getter recomputes what it needs, parents first, and clears its bit in dirty_.
 * That order lets Invalidate stop early, so a change to the local pose or the parent link has to
 * end in MarkDirty.
 */
#include "engine/core/transform.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"

namespace engine {

namespace {
glm::mat4 Trs(Vector3 p, Quaternion r, Vector3 s) {
    // Scaling the rotation's columns means a point is scaled first, then rotated, then moved: with
    // scale 2, no rotation and position (5,0,0), the point (1,0,0) lands at (7,0,0).
    glm::mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p, 1);
    return m;
}
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }

// A world point in the space of `t`. A transform scaled flat on some axis (a station
// popping up from scale 0) has no inverse: there the point is placed at the origin along
// the flat axes instead of at infinity, and exactly along the others.
Vector3 PointToLocal(const Transform& t, Vector3 world) {
    const glm::mat4& m = t.localToWorldMatrix();
    if (std::abs(glm::determinant(m)) > 1e-12f)
        return Vector3(glm::inverse(m) * glm::vec4(world, 1));
    // Undoes translation, rotation and scale one after the other. With no rotation, an offset of
    // (4,3,5) under scale (2,0,1) gives (2,0,5).
    const Vector3 rotated = glm::inverse(t.rotation()) * (world - Vector3(m[3]));
    const Vector3 s = t.lossyScale();
    return {SafeDiv(rotated.x, s.x), SafeDiv(rotated.y, s.y), SafeDiv(rotated.z, s.z)};
}
}  // namespace

// Parent, children and watchers start empty and dirty_ keeps its default, so the copy works out
// its world pose afresh.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() = default;

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a loop
    // World values are read before the links change, as they depend on the old parent.
    Vector3 p = position();
    Quaternion r = rotation();
    Vector3 s = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            Quaternion pr = parent_->rotation();
            Vector3 ps = parent_->lossyScale();
            localRotation_ = glm::normalize(glm::inverse(pr) * r);
            // Division takes out the parent's share: world scale 6 under a parent of scale 2
            // becomes 3.
            localScale_ = {SafeDiv(s.x, ps.x), SafeDiv(s.y, ps.y), SafeDiv(s.z, ps.z)};
            localPosition_ = PointToLocal(*parent_, p);
        } else {
            localPosition_ = p;
            localRotation_ = r;
            localScale_ = s;
        }
    }
    dirty_ = 0;  // force the walk below to mark the whole subtree
    MarkDirty();
    GameObject& go = gameObject();
    bool parentActive = parent_ ? parent_->gameObject().activeInHierarchy() : true;
    if (!go.isTemplate()) go.RecomputeActive(parentActive);
}

Vector3 Transform::localEulerAngles() const { return ToEuler(localRotation_); }

void Transform::set_localPosition(Vector3 v) {
    localPosition_ = v;
    MarkDirty();
}
void Transform::set_localRotation(Quaternion q) {
    // Normalizing here stops rounding errors from building up over repeated Rotate calls.
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::set_localScale(Vector3 v) {
    localScale_ = v;
    MarkDirty();
}
void Transform::set_localEulerAngles(Vector3 d) { set_localRotation(FromEuler(d)); }

const glm::mat4& Transform::localToWorldMatrix() const {
    if (dirty_ & kMatrix) {
        glm::mat4 local = Trs(localPosition_, localRotation_, localScale_);
        // The recursion works out the parent's matrix first, so a fresh child matrix does not sit
        // under a stale parent. The returned reference is to the cache, whose content changes with
        // the next recomputation.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ &= ~kMatrix;
    }
    return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

Quaternion Transform::rotation() const {
    if (dirty_ & kRotation) {
        // Multiplied down the chain rather than taken from the matrix, whose columns also carry
        // scale.
        worldRotation_ =
            parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
        dirty_ &= ~kRotation;
    }
    return worldRotation_;
}

Vector3 Transform::eulerAngles() const { return ToEuler(rotation()); }

Vector3 Transform::lossyScale() const {
    if (dirty_ & kScale) {
        worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
        dirty_ &= ~kScale;
    }
    return worldScale_;
}

void Transform::set_position(Vector3 v) {
    if (parent_) {
        localPosition_ = PointToLocal(*parent_, v);
    } else {
        localPosition_ = v;
    }
    MarkDirty();
}

void Transform::set_rotation(Quaternion q) {
    // Takes off the parent's turn: under a parent turned 90 degrees about y, a world turn of 120
    // about y is stored as 30.
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    MarkDirty();
}

void Transform::set_eulerAngles(Vector3 d) { set_rotation(FromEuler(d)); }

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    set_position(p);
    set_rotation(q);
}

Vector3 Transform::forward() const { return rotation() * vec::forward; }
Vector3 Transform::right() const { return rotation() * vec::right; }
Vector3 Transform::up() const { return rotation() * vec::up; }

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // A target at this very spot gives no direction to face, so the rotation is left alone.
    if (Magnitude(d) < 1e-6f) return;
    set_rotation(LookRotation(d, worldUp));
}

void Transform::Translate(Vector3 delta) { set_position(position() + delta); }

void Transform::Rotate(Vector3 eulerDegrees) {
    set_localRotation(localRotation_ * FromEuler(eulerDegrees));
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Vector3(localToWorldMatrix() * glm::vec4(local, 1));
}
Vector3 Transform::InverseTransformPoint(Vector3 world) const { return PointToLocal(*this, world); }
// Directions take the rotation only, so position and scale do not affect them and their length is
// kept.
Vector3 Transform::TransformDirection(Vector3 local) const { return rotation() * local; }
Vector3 Transform::InverseTransformDirection(Vector3 world) const {
    return glm::inverse(rotation()) * world;
}

void Transform::Watch(PlaceWatcher& watcher) {
    // A watcher is listed once however often it asks, so it is told once per change.
    if (std::find(watchers_.begin(), watchers_.end(), &watcher) == watchers_.end())
        watchers_.push_back(&watcher);
}

void Transform::StopWatching(PlaceWatcher& watcher) {
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), &watcher), watchers_.end());
}

void Transform::MarkDirty() { Invalidate(kAllDerived); }

void Transform::Invalidate(std::uint8_t derived) {
    // A value stale here is stale in the whole subtree already (a child's is only ever worked
    // out after its parent's), so the walk stops where nothing more goes stale. The version
    // follows the matrix: it is bumped wherever the matrix was, or just went, stale.
    if (derived & kMatrix) {
        ++version_;
        for (PlaceWatcher* w : watchers_) w->WorldPoseChanged();
    }
    // Only the bits that go stale now are passed on. With rotation and scale already stale (6), a
    // full change (7) leaves just the matrix bit (1) for the children.
    const auto fresh = static_cast<std::uint8_t>(derived & ~dirty_);
    dirty_ |= derived;
    if (!fresh) return;
    for (Transform* c : children_) c->Invalidate(fresh);
}

}  // namespace engine

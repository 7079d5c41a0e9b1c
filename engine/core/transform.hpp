#pragma once
// Transform: where an object is. Local pose relative to the parent, world pose derived.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

// A component that keeps something worked out from its object's place (the physics keeps a
// collider's shape in the world) is told when that goes stale, instead of asking every step.
class PlaceWatcher {
  public:
    // This transform or a parent changed: the world pose and the transform's version moved on.
    virtual void WorldPoseChanged() = 0;
    // The object was put on another layer.
    virtual void LayerChanged() = 0;

  protected:
    PlaceWatcher() = default;
    PlaceWatcher(const PlaceWatcher&) = default;
    PlaceWatcher& operator=(const PlaceWatcher&) = default;
    ~PlaceWatcher() = default;
};

class Transform final : public Component {
  public:
    Transform() = default;
    Transform(const Transform& other);  // copies the local pose, not the hierarchy
    ~Transform() override;

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    int GetSiblingIndex() const;
    // Re-parents under `parent` (null: the scene root). With worldPositionStays the world
    // pose is kept and the local pose recomputed; without it the local pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform& other) const;  // true for itself too

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const;
    void set_localPosition(Vector3 v);
    void set_localRotation(Quaternion q);
    void set_localScale(Vector3 v);
    void set_localEulerAngles(Vector3 degrees);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const;
    // Scale of the whole chain, ignoring rotation skew.
    Vector3 lossyScale() const;
    void set_position(Vector3 v);
    void set_rotation(Quaternion q);
    void set_eulerAngles(Vector3 degrees);
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    // Turns so that forward points at `target`.
    void LookAt(Vector3 target, Vector3 worldUp = vec::up);
    void LookAt(const Transform& target) { LookAt(target.position()); }
    void Translate(Vector3 delta);      // world space
    void Rotate(Vector3 eulerDegrees);  // local space

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const;
    Vector3 InverseTransformDirection(Vector3 world) const;

    // Bumped on every change of this transform or any parent; lets caches know they are stale.
    unsigned version() const { return version_; }

    // `watcher` is told of every change of the world pose and of the object's layer until it
    // stops watching (before it is freed). Being told, it may not start or stop watching.
    void Watch(PlaceWatcher& watcher);
    void StopWatching(PlaceWatcher& watcher);

  private:
    friend class GameObject;
    friend class Scene;
    // What is derived from the parents and kept until they or this transform change.
    enum Derived : std::uint8_t { kMatrix = 1, kRotation = 2, kScale = 4, kAllDerived = 7 };
    void MarkDirty();
    void Invalidate(std::uint8_t derived);
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::vector<PlaceWatcher*> watchers_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    mutable glm::mat4 world_{1.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable std::uint8_t dirty_ = kAllDerived;  // Derived values not yet worked out again
    unsigned version_ = 0;
};

}  // namespace engine

#include "engine/core/gameobject.hpp"

#pragma once
// Colliders: the shapes objects touch each other with. A trigger collider is a zone that
// reports what enters, stays in and leaves it; a solid one keeps rigid bodies out of itself.
// The collider's layer is its object's layer. The shape follows the object's transform
// (position, rotation and lossy scale), offset by `center` in the object's own space.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/shapes.hpp"

namespace engine {

class PhysicsSystem;
class Rigidbody;

// The authored shape is read and written through its accessors: a change tells the physics,
// which reads the shape again only for colliders that moved or changed.
class Collider : public Behaviour, private PlaceWatcher {
  public:
    Collider() { hearsTriggers_ = false; }
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool value);
    Vector3 center() const { return center_; }
    void set_center(Vector3 value);

    // The shape in the world now, from the transform as it is.
    virtual WorldShape worldShape() const = 0;
    Aabb bounds() const { return worldShape().Bounds(); }
    Vector3 ClosestPoint(Vector3 p) const { return worldShape().ClosestPoint(p); }
    // The rigid body this collider moves with: on its own object or the nearest parent
    // (null when it is static or not in the simulation).
    Rigidbody* attachedRigidbody() const { return slot_.body; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // A few numbers that say what the authored shape is: the simulation reads the shape again
    // when they differ from what it read last (a setter may put back the value it had).
    struct ShapeKey {
        float v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        bool operator==(const ShapeKey&) const = default;
    };
    virtual ShapeKey shapeKey() const = 0;

  protected:
    // The authored shape was written: the physics looks at it again at its next step.
    void ShapeChanged();

  private:
    friend class PhysicsSystem;
    void WorldPoseChanged() override;
    void LayerChanged() override;
    // Registration with the scene's physics; a copy starts unregistered.
    struct Slot {
        int index = -1;
        PhysicsSystem* system = nullptr;
        Rigidbody* body = nullptr;
        Slot() = default;
        Slot(const Slot&) {}
        // A copy starts empty, so there is nothing a self-assignment could lose.
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
        Slot& operator=(const Slot&) { return *this; }
        void Reset() { index = -1, system = nullptr, body = nullptr; }
    };
    Slot slot_;
    bool isTrigger_ = false;
    Vector3 center_{0, 0, 0};
};

class BoxCollider final : public Collider {
  public:
    Vector3 size() const { return size_; }
    void set_size(Vector3 value);
    WorldShape worldShape() const override;
    ShapeKey shapeKey() const override;

  private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
  public:
    float radius() const { return radius_; }
    void set_radius(float value);
    WorldShape worldShape() const override;
    ShapeKey shapeKey() const override;

  private:
    float radius_ = 0.5f;
};

// A capsule along the object's X (0), Y (1) or Z (2) axis; `height` includes both caps.
class CapsuleCollider final : public Collider {
  public:
    float radius() const { return radius_; }
    void set_radius(float value);
    float height() const { return height_; }
    void set_height(float value);
    int direction() const { return direction_; }
    void set_direction(int value);
    WorldShape worldShape() const override;
    ShapeKey shapeKey() const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine

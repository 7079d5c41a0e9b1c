#pragma once
// Colliders: the shapes objects touch each other with. A trigger collider is a zone that
// reports what enters, stays in and leaves it; a solid one keeps rigid bodies out of itself.
// The collider's layer is its object's layer. The shape follows the object's transform
// (position, rotation and lossy scale), offset by `center` in the object's own space.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/shapes.hpp"

namespace engine {

class PhysicsSystem;
class Rigidbody;

class Collider : public Behaviour {
  public:
    Collider() { hearsTriggers_ = false; }
    ~Collider() override;

    bool isTrigger = false;
    Vector3 center{0, 0, 0};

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

    // A few numbers that say what the authored shape is; the simulation re-reads the shape
    // when they change (an authored field written at run time).
    struct ShapeKey {
        float v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        bool operator==(const ShapeKey&) const = default;
    };
    virtual ShapeKey shapeKey() const = 0;

  private:
    friend class PhysicsSystem;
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
};

class BoxCollider final : public Collider {
  public:
    Vector3 size{1, 1, 1};
    WorldShape worldShape() const override;
    ShapeKey shapeKey() const override;
};

class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;
    WorldShape worldShape() const override;
    ShapeKey shapeKey() const override;
};

// A capsule along the object's X (0), Y (1) or Z (2) axis; `height` includes both caps.
class CapsuleCollider final : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    WorldShape worldShape() const override;
    ShapeKey shapeKey() const override;
};

}  // namespace engine

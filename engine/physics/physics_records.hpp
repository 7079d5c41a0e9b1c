#pragma once
// What the physics keeps per collider and per rigid body between steps. Shared by the
// system, the contact solver and the trigger reports; not for behaviours.
#include <cstdint>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"

namespace engine::physics_detail {

struct ColliderRecord {
    Collider* collider = nullptr;  // null: a free slot
    // Its object and transform, looked at every step: read from here, not through the
    // collider, so that the three are fetched side by side.
    const GameObject* object = nullptr;
    const Transform* transform = nullptr;
    std::uint64_t serial = 0;  // registration order: reports and contacts go by it
    WorldShape shape;
    Aabb box;              // tight bounds of `shape`
    unsigned version = 0;  // of the transform when `shape` was read
    Collider::ShapeKey key;
    bool keyHasNaN = false;   // `key` then never equals itself: the shape is read every step
    int body = -1;            // index of the body record, or -1 (static)
    std::uint64_t chain = 0;  // the parents it had when its body was looked up
    bool queued = false;      // told of a change since the last step: it is looked at
    bool moved = false;       // moved, resized or appeared since the last step
    // Its shape, layer, trigger flag or body changed (or it joined) since the trigger pass
    // last looked: its trigger pairs are tested again. The pairs of colliders that did not
    // change keep what they were.
    bool retest = false;
    bool valid = true;  // false while its shape is not a number: left out
    // The collider's isTrigger and its object's layer, as of the start of the step.
    bool trigger = false;
    int layer = 0;
};

struct BodyRecord {
    Rigidbody* body = nullptr;  // null: a free slot
    std::uint64_t serial = 0;
    std::vector<int> colliders;  // indices of its collider records
    unsigned version = 0;        // of its transform when the simulation last wrote or read it
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 stepStart{0, 0, 0};   // where the step began (for resting)
    bool simulated = false;       // integrated in this step (dynamic and awake)
    bool pushed = false;          // moved by the contact solver in this step
    std::uint64_t pushStamp = 0;  // the solver's count when it last moved this body
};

// 1 where the body may move along that world axis, 0 where it is frozen.
inline Vector3 FreePositionAxes(RigidbodyConstraints c) {
    return {HasAny(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            HasAny(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            HasAny(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
inline Vector3 FreeRotationAxes(RigidbodyConstraints c) {
    return {HasAny(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            HasAny(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            HasAny(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

}  // namespace engine::physics_detail

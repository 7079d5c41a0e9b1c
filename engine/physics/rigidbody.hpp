#pragma once
// Rigidbody: makes its object move under the physics: gravity, drag, forces, and being pushed
// out of solid colliders it runs into. Items set down on a station (only vertical movement
// free) settle on each other; thrown packs fly and land. A kinematic body is moved only by its
// owner (MovePosition, or its transform) and pushes dynamic bodies without being pushed.
// Colliders on its object and below it move with it, and a trigger reports only pairs in which
// at least one side belongs to a rigid body.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class PhysicsSystem;

// How AddForce's vector is taken: a force (over the coming physics step, scaled by mass), an
// acceleration (the same, without mass), an impulse (at once, scaled by mass) or a change of
// velocity (at once, without mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes the simulation may not move (position) or turn (rotation) the body along; flags.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & 126);
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<int>(set) & static_cast<int>(flags)) != 0;
}
// "FreezePositionX|FreezePositionZ|FreezeRotation" <-> flags. False for an unknown name.
bool ParseConstraints(const std::string& text, RigidbodyConstraints& out);
std::string ConstraintsText(RigidbodyConstraints c);

class Rigidbody final : public Component {
  public:
    ~Rigidbody() override;

    Vector3 velocity{0, 0, 0};
    Vector3 angularVelocity{0, 0, 0};  // radians per second about world axes
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // Puts the body there (and so turned) at the next physics step; a kinematic body pushes
    // what it moves into on the way there.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    Vector3 position() const;
    Quaternion rotation() const;

    // A sleeping body is left out of the integration until something touches, moves or pushes
    // it; bodies fall asleep on their own after resting a while.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const { return state_.sleeping; }

    void OnActiveChanged(bool activeInHierarchy) override;

  private:
    friend class PhysicsSystem;
    // What the simulation keeps between steps; a copy starts afresh.
    struct State {
        int index = -1;
        PhysicsSystem* system = nullptr;
        Vector3 forceAcceleration{0, 0, 0};  // applied over the next step
        Vector3 velocityChange{0, 0, 0};     // applied at the next step
        Vector3 torqueAcceleration{0, 0, 0};
        Vector3 angularChange{0, 0, 0};
        bool hasMovePosition = false;
        bool hasMoveRotation = false;
        Vector3 movePosition{0, 0, 0};
        Quaternion moveRotation{1, 0, 0, 0};
        bool sleeping = false;
        // What it was when it fell asleep: a change wakes it.
        bool asleepKinematic = false;
        bool asleepGravity = false;
        RigidbodyConstraints asleepConstraints = RigidbodyConstraints::None;
        int restingSteps = 0;
        State() = default;
        State(const State&) {}
        // A copy starts empty, so there is nothing a self-assignment could lose.
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
        State& operator=(const State&) { return *this; }
    };
    State state_;
};

}  // namespace engine

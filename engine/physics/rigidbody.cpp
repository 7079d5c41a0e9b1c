/*
 * Gathers pushes, moves and sleep state for a body between physics steps, and turns its constraint
 * flags to and from text. Calls that push the body only add to sums in state_ and wake it; nothing
 * here integrates them. OnActiveChanged enters the body into its scene's physics system or takes
 * it out, and the destructor takes it out too. While state_.system is null, moves go straight to
 * the transform instead of being queued.
 */
#include "engine/physics/rigidbody.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

namespace {

// Order matters to ConstraintsText, which takes names greedily: FreezeAll must stand before the
// two smaller groups, and those before the single axes.
const std::pair<const char*, RigidbodyConstraints> kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
};

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The floor keeps a zero or negative mass from dividing by zero or turning a push around: mass 0
// gives 10000, mass 2 gives 0.5.
float InverseMass(float mass) { return 1.0f / std::max(mass, 1e-4f); }

}  // namespace

// Each part between bars must match a name exactly once trimmed, so an empty text or a trailing
// '|' yields an empty part and fails. "FreezePositionX | FreezeRotationY" gives 2 | 32 = 34.
bool ParseConstraints(const std::string& text, RigidbodyConstraints& out) {
    RigidbodyConstraints result = RigidbodyConstraints::None;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        std::string part = text.substr(start, bar - start);
        part.erase(0, part.find_first_not_of(" \t"));
        // For an empty part find_last_not_of returns npos, and npos + 1 wraps to 0, so the erase
        // stays valid.
        part.erase(part.find_last_not_of(" \t") + 1);
        bool known = false;
        for (auto& [name, value] : kConstraintNames)
            if (part == name) {
                result = result | value;
                known = true;
            }
        if (!known) return false;
        start = bar + 1;
    }
    // Written only once every part is known: a failed parse leaves the caller's flags alone, which
    // the "constraints" setter needs because it passes the live field.
    out = result;
    return true;
}

std::string ConstraintsText(RigidbodyConstraints c) {
    if (c == RigidbodyConstraints::None) return "None";
    std::string out;
    int left = static_cast<int>(c);
    // Names of groups first, so the text stays short.
    for (auto& [name, value] : kConstraintNames) {
        const int bits = static_cast<int>(value);
        // A name is used only if all its bits are still left, and they are then cleared so that no
        // axis is named twice: 30 gives FreezePosition (14), then FreezeRotationX (16).
        if (bits != 0 && (left & bits) == bits) {
            out += (out.empty() ? "" : "|") + std::string(name);
            left &= ~bits;
        }
    }
    return out;
}

Rigidbody::~Rigidbody() {
    if (state_.system) state_.system->Remove(*this);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic) return;
    // A NaN or infinity would stay in the running sums whatever was added later, so it is refused
    // before any state changes.
    if (!Finite(force)) {
        Log::Line("Rigidbody on '" + gameObject().name +
                  "': a force that is not a number is ignored");
        return;
    }
    // With mass 2, a Force of 10 adds 5 to forceAcceleration and an Impulse of 10 adds 5 to
    // velocityChange. Repeated calls add up.
    switch (mode) {
        case ForceMode::Force:
            state_.forceAcceleration += force * InverseMass(mass);
            break;
        case ForceMode::Acceleration:
            state_.forceAcceleration += force;
            break;
        case ForceMode::Impulse:
            state_.velocityChange += force * InverseMass(mass);
            break;
        case ForceMode::VelocityChange:
            state_.velocityChange += force;
            break;
    }
    WakeUp();
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (isKinematic || !Finite(torque)) return;
    // Bodies are treated as unit spheres of their mass: torque over mass turns them.
    switch (mode) {
        case ForceMode::Force:
            state_.torqueAcceleration += torque * InverseMass(mass);
            break;
        case ForceMode::Acceleration:
            state_.torqueAcceleration += torque;
            break;
        case ForceMode::Impulse:
            state_.angularChange += torque * InverseMass(mass);
            break;
        case ForceMode::VelocityChange:
            state_.angularChange += torque;
            break;
    }
    WakeUp();
}

void Rigidbody::MovePosition(Vector3 p) {
    if (!Finite(p)) return;
    if (!state_.system) {
        transform().set_position(p);
        return;
    }
    // A later call before the step replaces this target; moves do not add up as forces do.
    state_.movePosition = p;
    state_.hasMovePosition = true;
    WakeUp();
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (!state_.system) {
        transform().set_rotation(q);
        return;
    }
    state_.moveRotation = glm::normalize(q);
    state_.hasMoveRotation = true;
    WakeUp();
}

Vector3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::Sleep() {
    state_.sleeping = true;
    // These are public fields that can change without a call to this class, so their values are
    // kept for a later comparison.
    state_.asleepKinematic = isKinematic;
    state_.asleepGravity = useGravity;
    state_.asleepConstraints = constraints;
    state_.restingSteps = 0;
    velocity = angularVelocity = Vector3(0);
}

void Rigidbody::WakeUp() {
    state_.sleeping = false;
    state_.restingSteps = 0;
}

void Rigidbody::OnActiveChanged(bool activeInHierarchy) {
    Scene* scene = gameObject().scene();
    if (!scene) return;
    if (activeInHierarchy)
        scene->System<PhysicsSystem>().Add(*this);
    else if (state_.system)
        state_.system->Remove(*this);
}

CAFE_REGISTER(Rigidbody) {
    type.Base<Component>()
        .Field("velocity", &Rigidbody::velocity)
        .Field("angularVelocity", &Rigidbody::angularVelocity)
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Property<std::string>(
            "constraints", [](Rigidbody& r) { return ConstraintsText(r.constraints); },
            [](Rigidbody& r, const std::string& text) {
                if (!ParseConstraints(text, r.constraints))
                    throw ContentError(
                        "'" + text +
                        "' is not a set of constraints (names such as FreezePositionX, "
                        "FreezeRotation, FreezeAll joined by '|')");
            });
}

}  // namespace engine

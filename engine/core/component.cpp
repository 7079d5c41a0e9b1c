/*
 * Passes a behaviour's enable changes to its scene, and its routines and delayed calls to that
 * scene's scheduler, reaching both through the owning object. The default bodies of the frequent
 * steps record themselves in emptySteps_, which lacksStep reads. Without an object or scene,
 * scheduler requests are dropped or yield 0.
 */
#include "engine/core/component.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

// The owner is not copied: gameObject_ stays null in the copy and must be set before name() or
// gameObject() dereferences it.
Component::Component(const Component& other)
    : Object(other), type_(other.type_), isBehaviour_(other.isBehaviour_) {}
Component::~Component() = default;

const std::string& Component::name() const { return gameObject_->name; }

// awoken_, started_, enableCalled_ and emptySteps_ take their defaults, so a copy of a running
// behaviour counts as not yet woken.
Behaviour::Behaviour(const Behaviour& other)
    : Component(other), hearsTriggers_(other.hearsTriggers_), enabled_(other.enabled_) {}
Behaviour::~Behaviour() = default;

// Only reached by behaviours that do not have the step (see lacksStep).
void Behaviour::Update() { emptySteps_ |= kUpdate; }
// Bits accumulate: after empty Update and LateUpdate calls the mask is 1 | 4 = 5, so
// lacksStep(kFixedUpdate) tests 5 & 2 and stays false.
void Behaviour::LateUpdate() { emptySteps_ |= kLateUpdate; }
void Behaviour::FixedUpdate() { emptySteps_ |= kFixedUpdate; }
void Behaviour::OnTriggerStay(Collider& /*other*/) { emptySteps_ |= kTriggerStay; }

void Behaviour::set_enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    Scene* scene = gameObject_ ? gameObject_->scene() : nullptr;
    // enabled_ is already stored, so a change made before waking or under an inactive object is
    // kept without notifying the scene here.
    if (!scene || !gameObject_->activeInHierarchy() || !awoken_) return;
    if (value)
        scene->EnableBehaviour(*this);
    else
        scene->DisableBehaviour(*this);
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    if (!routine.valid()) return 0;
    Scene* scene = gameObject_ ? gameObject_->scene() : nullptr;
    if (!scene || !isActiveAndEnabled()) {
        Log::Line("a routine cannot start on '" +
                  (gameObject_ ? gameObject_->name : std::string("?")) + "': it is not active");
        return 0;
    }
    return scene->scheduler().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) {
    Scene* scene = gameObject_ ? gameObject_->scene() : nullptr;
    if (scene) scene->scheduler().Stop(*this, id);
}

void Behaviour::StopAllRoutines() {
    Scene* scene = gameObject_ ? gameObject_->scene() : nullptr;
    if (scene) scene->scheduler().StopAll(*this);
}

int Behaviour::runningRoutines() const {
    Scene* scene = gameObject_ ? gameObject_->scene() : nullptr;
    return scene ? scene->scheduler().CountOf(*this) : 0;
}

void Behaviour::Invoke(std::string_view method, float delay) {
    Scene* scene = gameObject_ ? gameObject_->scene() : nullptr;
    if (scene) scene->scheduler().Invoke(*this, std::string(method), delay);
}

void Behaviour::CancelInvoke() {
    Scene* scene = gameObject_ ? gameObject_->scene() : nullptr;
    if (scene) scene->scheduler().CancelInvokes(*this);
}

}  // namespace engine

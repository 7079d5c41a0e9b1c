/*
 * Ramps the weight of one animator layer up or down in routines that advance once per physics
 * step. The starters return the routine's id, which callers compare with 0 to decide whether to
 * set the weight themselves.
 */
#include "game/core/soft_anim_transition.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace cafe {

using namespace engine;

SoftAnimTransition* SoftAnimTransition::Instance = nullptr;

void SoftAnimTransition::Awake() { Instance = this; }

void SoftAnimTransition::OnDestroy() {
    // The test keeps a newer instance registered when an older one is destroyed after it.
    if (Instance == this) Instance = nullptr;
}

RoutineId SoftAnimTransition::StartAnim(Animator& animator) {
    return StartRoutine(SoftStartAnim(&animator));
}

RoutineId SoftAnimTransition::StopAnim(Animator& animator) {
    return StartRoutine(SoftStopAnim(&animator));
}

void SoftAnimTransition::StartAnim(Animator* animator) {
    if (animator) StartAnim(*animator);
}

void SoftAnimTransition::StopAnim(Animator* animator) {
    if (animator) StopAnim(*animator);
}

Routine SoftAnimTransition::SoftStartAnim(Ref<Animator> animator) {
    float p = 0;
    while (p < 1) {
        co_await Wait::FixedStep();
        // The animator may be destroyed during the wait, so it is tested again after each one.
        if (!animator) co_return;
        // With a physics step of 0.03 s the weight rises by 0.06, passing 1 on the 17th step at
        // about 1.02.
        p += 2 * Time::fixedDeltaTime();
        animator->SetLayerWeight(kLayer, p);
    }
    // Removes that overshoot.
    animator->SetLayerWeight(kLayer, 1);
}

Routine SoftAnimTransition::SoftStopAnim(Ref<Animator> animator) {
    float p = 1;
    while (p > 0) {
        co_await Wait::FixedStep();
        if (!animator) co_return;
        p -= 2 * Time::fixedDeltaTime();
        animator->SetLayerWeight(kLayer, p);
    }
    // The last step can fall below 0, so the exact end value is written here.
    animator->SetLayerWeight(kLayer, 0);
}

CAFE_REGISTER(SoftAnimTransition) {
    type.Base<Behaviour>()
        .Method("StartAnim", static_cast<void (SoftAnimTransition::*)(Animator*)>(
                                 &SoftAnimTransition::StartAnim))
        .Method("StopAnim", static_cast<void (SoftAnimTransition::*)(Animator*)>(
                                &SoftAnimTransition::StopAnim));
}

}  // namespace cafe

#pragma once
// SoftAnimTransition: blends a character's overlay pose (animator layer 1) in and out over
// half a second of physics time instead of switching it. The carried stack uses it for the
// carrying pose, the blanker for its working pose, the walk-in customer for its talking pose.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Animator;
}

namespace cafe {

class SoftAnimTransition : public engine::Behaviour {
  public:
    static SoftAnimTransition* Instance;

    // Start the blend-in or blend-out on this instance; a ramp, once started, runs to its end.
    // 0 when this instance is not active and no ramp started.
    engine::RoutineId StartAnim(engine::Animator& animator);
    engine::RoutineId StopAnim(engine::Animator& animator);
    // The same, for content and scripts (null: nothing happens).
    void StartAnim(engine::Animator* animator);
    void StopAnim(engine::Animator* animator);

    // Layer 1's weight rises (falls) by twice the physics step length each physics step and
    // ends on exactly 1 (0).
    engine::Routine SoftStartAnim(engine::Ref<engine::Animator> animator);
    engine::Routine SoftStopAnim(engine::Ref<engine::Animator> animator);

    // The carrying layer's index on every character animator.
    static constexpr int kLayer = 1;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace cafe

#pragma once
// Tweens: the cafe's short, reusable movement effects (an item hopping onto a stack, a cash
// pack flying into a building, a pulse on a button, a pizza slice sliding out). Each effect is
// a routine over the tween library that starts its tween and ends; the starters run it on the
// global instance. Effects never cancel each other: a second one on an object adds a tween.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace cafe {

class Tweens : public engine::Behaviour {
  public:
    static Tweens* Instance;

    engine::Ref<engine::Transform> packHolder;  // parent of the UI money-pack images
    float jumpPower = 0.1f;                     // jump height of the pick effects
    float jumpPowerMoney = 3.0f;                // jump height of the drop effect
    float jumpDuration = 0.2f;                  // seconds of the pick effects

    // ---- starters: each runs its routine on this instance (0 when it is not active) ----
    engine::RoutineId Pick(float yTarget, engine::GameObject& obj);
    engine::RoutineId Pick(float yTarget, engine::GameObject& obj, float power);
    engine::RoutineId PickGlobal(engine::Vector3 target, engine::GameObject& obj);
    engine::RoutineId PickFullPosition(engine::Vector3 target, engine::GameObject& obj);
    engine::RoutineId DropGlobal(engine::Vector3 target, engine::GameObject& obj, float duration);
    engine::RoutineId PizzaSliceMove(float distance, engine::Transform& obj, float duration,
                                     bool jump);
    engine::RoutineId PizzaSliceKnife(engine::Vector3 start, engine::Vector3 end,
                                      engine::Transform& obj, float duration);
    engine::RoutineId Pulse(float mod, engine::Transform& obj, float duration);
    engine::RoutineId Move(engine::Vector3 start, engine::Vector3 end, engine::Transform& obj,
                           float duration);
    engine::RoutineId MoveLocal(engine::Vector3 start, engine::Vector3 end, engine::Transform& obj,
                                float duration);
    engine::RoutineId Rotate(engine::Vector3 end, engine::Transform& obj, float duration);
    engine::RoutineId RotateLocal(engine::Vector3 end, engine::Transform& obj, float duration);
    engine::RoutineId Punch(engine::Transform& obj, float duration);
    engine::RoutineId PopUpExternal(engine::GameObject& obj);
    engine::RoutineId UIMoneyMove(engine::Transform& target, engine::Transform& origin);
    engine::RoutineId UIPanelJump(engine::Transform& target, engine::Transform& obj);
    // Acts at once: turns `target` back to zero angles over 0.6 s while it pulses.
    void Randomness(engine::Transform& target);

    // For content and scripts, which pass an object (null: nothing happens).
    void PopUpExternal(engine::GameObject* obj);
    void Randomness(engine::GameObject* target);

    // ---- the effects ----
    engine::Routine PickEffect(float yTarget, engine::Ref<engine::GameObject> obj);
    engine::Routine PickEffectFixedPower(float yTarget, engine::Ref<engine::GameObject> obj,
                                         float power);
    engine::Routine PickEffectGlobal(engine::Vector3 target, engine::Ref<engine::GameObject> obj);
    engine::Routine PickEffectFullPosition(engine::Vector3 target,
                                           engine::Ref<engine::GameObject> obj);
    // Leaves `obj` inactive 2 x duration seconds after the call.
    engine::Routine DropEffectGlobal(engine::Vector3 target, engine::Ref<engine::GameObject> obj,
                                     float duration);
    engine::Routine PizzaSliceMoveEffect(float distance, engine::Ref<engine::Transform> obj,
                                         float duration, bool jump);
    engine::Routine PizzaSliceKnifeEffect(engine::Vector3 start, engine::Vector3 end,
                                          engine::Ref<engine::Transform> obj, float duration);
    engine::Routine PulseEffect(float mod, engine::Ref<engine::Transform> obj, float duration);
    engine::Routine MoveEffect(engine::Vector3 start, engine::Vector3 end,
                               engine::Ref<engine::Transform> obj, float duration);
    engine::Routine MoveLocalEffect(engine::Vector3 start, engine::Vector3 end,
                                    engine::Ref<engine::Transform> obj, float duration);
    engine::Routine RotateEffect(engine::Vector3 end, engine::Ref<engine::Transform> obj,
                                 float duration);
    engine::Routine RotateLocalEffect(engine::Vector3 end, engine::Ref<engine::Transform> obj,
                                      float duration);
    engine::Routine PunchEffect(engine::Ref<engine::Transform> obj, float duration);
    // Springs the object up from flat to 120 % of its height and settles it back on exactly
    // its starting scale, one step per physics step.
    engine::Routine PopUpEffect(engine::Ref<engine::GameObject> obj);
    engine::Routine UIMoneyMoveEffect(engine::Ref<engine::Transform> target,
                                      engine::Ref<engine::Transform> origin);
    engine::Routine UIPanelJumpEffect(engine::Ref<engine::Transform> target,
                                      engine::Ref<engine::Transform> obj);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace cafe

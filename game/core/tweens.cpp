/*
 * Plays short move, turn and scale effects on objects. The starters hand an object to a routine as
 * a Ref, and the routine sets up engine tweens that then run on their own. Many routines end soon
 * after that, so their end does not mark the end of the motion. Those that hide or restore
 * something afterwards wait out the motion and test their references again, since objects can be
 * destroyed meanwhile. Callers reach the shared instance through a static pointer and can read a
 * returned id of 0 as nothing started.
 */
#include "game/core/tweens.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/renderer.hpp"
#include "engine/tween/motion.hpp"

namespace cafe {

using namespace engine;

Tweens* Tweens::Instance = nullptr;

namespace {

// Every path of the effects: straight pieces (or ten per curved segment), no turning.
tween::PathOptions PathOf(PathType type) { return {type, 10, false}; }

// The steps of the pop-up, in single precision like the rest of the scale.
constexpr float kPopUpGrow = 0.14f;
// Both steps are multiplied by the Y part of the normalized scale, and settling is the slower of
// the two per step.
constexpr float kPopUpSettle = 0.1f;
// The height to pass before settling, as a multiple of the object's own Y scale.
constexpr float kPopUpPeak = 1.2f;

// Used for both the tweens and the waits that follow them, so that objects are hidden as their
// flight ends. Changing only one side would cut the flight short or leave them standing at the
// target.
constexpr float kUiFlight = 0.7f;
// How far the middle waypoint is pushed away from the straight line, in world units.
constexpr float kUiBow = 170.0f;

}  // namespace

void Tweens::Awake() { Instance = this; }

void Tweens::OnDestroy() {
    // Clears the pointer only if it still refers to this object, so a newer instance stays
    // reachable.
    if (Instance == this) Instance = nullptr;
}

// ---- starters ---------------------------------------------------------------------------

RoutineId Tweens::Pick(float yTarget, GameObject& obj) {
    return StartRoutine(PickEffect(yTarget, &obj));
}

RoutineId Tweens::Pick(float yTarget, GameObject& obj, float power) {
    return StartRoutine(PickEffectFixedPower(yTarget, &obj, power));
}

RoutineId Tweens::PickGlobal(Vector3 target, GameObject& obj) {
    return StartRoutine(PickEffectGlobal(target, &obj));
}

RoutineId Tweens::PickFullPosition(Vector3 target, GameObject& obj) {
    return StartRoutine(PickEffectFullPosition(target, &obj));
}

RoutineId Tweens::DropGlobal(Vector3 target, GameObject& obj, float duration) {
    return StartRoutine(DropEffectGlobal(target, &obj, duration));
}

RoutineId Tweens::PizzaSliceMove(float distance, Transform& obj, float duration, bool jump) {
    return StartRoutine(PizzaSliceMoveEffect(distance, &obj, duration, jump));
}

RoutineId Tweens::PizzaSliceKnife(Vector3 start, Vector3 end, Transform& obj, float duration) {
    return StartRoutine(PizzaSliceKnifeEffect(start, end, &obj, duration));
}

RoutineId Tweens::Pulse(float mod, Transform& obj, float duration) {
    return StartRoutine(PulseEffect(mod, &obj, duration));
}

RoutineId Tweens::Move(Vector3 start, Vector3 end, Transform& obj, float duration) {
    return StartRoutine(MoveEffect(start, end, &obj, duration));
}

RoutineId Tweens::MoveLocal(Vector3 start, Vector3 end, Transform& obj, float duration) {
    return StartRoutine(MoveLocalEffect(start, end, &obj, duration));
}

RoutineId Tweens::Rotate(Vector3 end, Transform& obj, float duration) {
    return StartRoutine(RotateEffect(end, &obj, duration));
}

RoutineId Tweens::RotateLocal(Vector3 end, Transform& obj, float duration) {
    return StartRoutine(RotateLocalEffect(end, &obj, duration));
}

RoutineId Tweens::Punch(Transform& obj, float duration) {
    return StartRoutine(PunchEffect(&obj, duration));
}

RoutineId Tweens::PopUpExternal(GameObject& obj) { return StartRoutine(PopUpEffect(&obj)); }

RoutineId Tweens::UIMoneyMove(Transform& target, Transform& origin) {
    return StartRoutine(UIMoneyMoveEffect(&target, &origin));
}

RoutineId Tweens::UIPanelJump(Transform& target, Transform& obj) {
    return StartRoutine(UIPanelJumpEffect(&target, &obj));
}

// The turn is a tween started directly, while the pulse goes through a routine; both last 0.6 s.
// UIMoneyMoveEffect calls this for each pack before its own wait.
void Tweens::Randomness(Transform& target) {
    tween::Rotate(target, vec::zero, 0.6f);
    StartRoutine(PulseEffect(0.4f, &target, 0.6f));
}

void Tweens::PopUpExternal(GameObject* obj) {
    if (obj) PopUpExternal(*obj);
}

void Tweens::Randomness(GameObject* target) {
    if (target) Randomness(target->transform());
}

// ---- effects ----------------------------------------------------------------------------
// Every field of this instance is read before the first wait: a caller may run an effect as
// its own routine, and this instance need not outlive it.

Routine Tweens::PickEffect(float yTarget, Ref<GameObject> obj) {
    // The target is local, with X and Z at 0, so the item lands on its parent's vertical axis even
    // if the parent moves during the hop. The routine itself ends after one physics step, while
    // the hop lasts jumpDuration.
    if (obj) tween::JumpLocal(obj->transform(), {0, yTarget, 0}, jumpPower, 1, jumpDuration);
    co_await Wait::FixedStep();
}

Routine Tweens::PickEffectFixedPower(float yTarget, Ref<GameObject> obj, float power) {
    if (obj) tween::JumpLocal(obj->transform(), {0, yTarget, 0}, power, 1, jumpDuration);
    co_await Wait::FixedStep();
}

Routine Tweens::PickEffectGlobal(Vector3 target, Ref<GameObject> obj) {
    // Takes a world position, so the landing point does not follow a moving parent.
    if (obj) tween::Jump(obj->transform(), target, jumpPower, 1, jumpDuration);
    co_await Wait::FixedStep();
}

Routine Tweens::PickEffectFullPosition(Vector3 target, Ref<GameObject> obj) {
    // Uses all three local coordinates, for targets away from the parent's axis.
    if (obj) tween::JumpLocal(obj->transform(), target, jumpPower, 1, jumpDuration);
    co_await Wait::FixedStep();
}

Routine Tweens::DropEffectGlobal(Vector3 target, Ref<GameObject> obj, float duration) {
    if (!obj) co_return;
    // The hop takes twice the given duration, and the wait below must match it: 0.5 means landing
    // and hiding after 1 s.
    tween::Jump(obj->transform(), target, jumpPowerMoney, 1, 2 * duration);
    co_await Wait::Seconds(2 * duration);
    // The object may have been destroyed during the wait.
    if (obj) obj->SetActive(false);
}

Routine Tweens::PizzaSliceMoveEffect(float distance, Ref<Transform> obj, float duration,
                                     bool jump) {
    if (!obj) co_return;
    const Renderer* look = obj->GetComponentInChildren<Renderer>();
    if (!look) {
        Log::Info("Tweens: '{}' has no renderer to slide out from; the slice stays", obj->name());
        co_return;
    }
    // The direction comes from the centre of the visible mesh, so it also works for slices whose
    // own origin lies at the parent's position.
    const Vector3 centre = look->bounds().center;
    // Without a parent, the world origin serves as the centre to move away from.
    const Vector3 parent = obj->parent() ? obj->parent()->position() : vec::zero;
    const Vector3 outward = Normalized(centre - parent);
    // Y is dropped after normalizing, so a centre above or below the parent shortens the slide. An
    // offset of (3, 0, 4) gives (0.6, 0, 0.8), and distance 0.5 gives (0.3, 0, 0.4). This is a
    // position and not a step, so repeating the effect does not push the slice further out.
    const Vector3 target{outward.x * distance, 0, outward.z * distance};
    if (jump)
        tween::JumpLocal(*obj, target, 0.1f, 1, duration);
    else
        tween::MoveLocal(*obj, target, duration);
    co_await Wait::Seconds(0);
}

Routine Tweens::PizzaSliceKnifeEffect(Vector3 start, Vector3 end, Ref<Transform> obj,
                                      float duration) {
    if (!obj) co_return;
    // Must run before the angles are read: it supplies the yaw towards the end point, and the next
    // lines keep that yaw while setting the pitch to 90.
    obj->LookAt(end);
    const Vector3 angles = obj->eulerAngles();
    obj->set_eulerAngles({90, angles.y, angles.z});
    tween::MovePath(*obj, {start, end}, duration, PathOf(PathType::Linear));
    co_await Wait::Seconds(0);
}

Routine Tweens::PulseEffect(float mod, Ref<Transform> obj, float duration) {
    if (!obj) co_return;
    // The strength is relative to the current scale: mod 0.4 on a scale of 2 punches by 0.8, so
    // small and large objects pulse in proportion.
    tween::PunchScale(*obj, obj->localScale() * mod, duration, 1, 1);
    co_await Wait::Seconds(0);
}

Routine Tweens::MoveEffect(Vector3 start, Vector3 end, Ref<Transform> obj, float duration) {
    if (!obj) co_return;
    tween::MovePath(*obj, {start, end}, duration, PathOf(PathType::Linear));
    co_await Wait::Seconds(0);
}

Routine Tweens::MoveLocalEffect(Vector3 start, Vector3 end, Ref<Transform> obj, float duration) {
    if (!obj) co_return;
    // Both points are in the parent's space, so the whole path moves along with the parent.
    tween::MoveLocalPath(*obj, {start, end}, duration, PathOf(PathType::Linear));
    co_await Wait::Seconds(0);
}

Routine Tweens::RotateEffect(Vector3 end, Ref<Transform> obj, float duration) {
    if (!obj) co_return;
    tween::Rotate(*obj, end, duration);
    co_await Wait::Seconds(0);
}

Routine Tweens::RotateLocalEffect(Vector3 end, Ref<Transform> obj, float duration) {
    if (!obj) co_return;
    tween::RotateLocal(*obj, end, duration);
    co_await Wait::Seconds(0);
}

Routine Tweens::PunchEffect(Ref<Transform> obj, float duration) {
    if (!obj) co_return;
    tween::ShakePosition(*obj, duration, 0.01f, 10, 90, true);
    co_await Wait::Seconds(0);
}

Routine Tweens::PopUpEffect(Ref<GameObject> obj) {
    if (!obj) co_return;
    const Vector3 s0 = obj->transform().localScale();
    // For uniform scales the normalized Y is the same at any size, so larger objects need more
    // steps: a scale of 2 takes 30 to pass its peak.
    const Vector3 n = Normalized(s0);
    const float y0 = s0.y;
    Vector3 scale{s0.x, 0, s0.z};
    obj->transform().set_localScale(scale);
    // A flat or upside-down scale would never reach its goal (and a step too small for the
    // float would never move it): those end on the starting scale at once.
    const bool grows = n.y > 0;
    while (grows && scale.y < kPopUpPeak * y0) {
        co_await Wait::FixedStep();
        if (!obj) co_return;
        const float before = scale.y;
        scale.y += kPopUpGrow * n.y;
        obj->transform().set_localScale(scale);
        if (scale.y == before) break;
    }
    while (grows && scale.y > y0) {
        co_await Wait::FixedStep();
        // A destroyed object ends the routine, as there is no scale left to restore.
        if (!obj) co_return;
        const float before = scale.y;
        scale.y -= kPopUpSettle * n.y;
        obj->transform().set_localScale(scale);
        if (scale.y == before) break;
    }
    // Settling usually stops slightly below the starting height, so the saved scale is written
    // back exactly.
    obj->transform().set_localScale(s0);
}

Routine Tweens::UIMoneyMoveEffect(Ref<Transform> target, Ref<Transform> origin) {
    // The packs are gathered once, before the wait, so the ones hidden at the end are the ones
    // that flew, even if the holder's children change.
    std::vector<Ref<GameObject>> packs;
    if (Transform* holder = packHolder.get())
        for (Transform* child : holder->children()) packs.emplace_back(&child->gameObject());
    if (!packs.empty() && (!target || !origin)) {
        Log::Line("Tweens: money packs need a target and an origin; none flies");
        // With the list emptied, the loops do nothing, but the routine still waits the full flight
        // time.
        packs.clear();
    }
    for (Ref<GameObject>& pack : packs) {
        Transform& t = pack->transform();
        // Placed before being activated, so a pack does not show up where its last flight ended.
        t.set_position(origin->position());
        Randomness(t);
        pack->SetActive(true);
        const float a = static_cast<float>(Random::Get().Int(-10, 10));
        const float b = static_cast<float>(Random::Get().Int(-10, 10));
        const Vector3 r = Normalized({a, b, 0});
        // Each pack gets its own curve through a point 170 units off the middle of the line, in a
        // random direction. Flying from (0, 0, 0) to (200, 100, 0) with direction (0.6, 0.8, 0),
        // the waypoint is (100, 50, 0) + (102, 136, 0) = (202, 186, 0). The target's position is
        // read once, so later movement is not followed.
        const Vector3 w = (t.position() + target->position()) / 2.0f + kUiBow * r;
        tween::MovePath(t, {w, target->position()}, kUiFlight, PathOf(PathType::CatmullRom));
    }
    co_await Wait::Seconds(kUiFlight);
    for (Ref<GameObject>& pack : packs)
        if (pack) pack->SetActive(false);
}

Routine Tweens::UIPanelJumpEffect(Ref<Transform> target, Ref<Transform> obj) {
    // Nothing is shown or changed unless both objects exist.
    if (!target || !obj) co_return;
    // Scale and position are saved before the tweens start, because the flight shrinks the panel
    // to nothing and leaves it at the target.
    const Vector3 scale = obj->localScale();
    const Vector3 position = obj->localPosition();
    obj->gameObject().SetActive(true);
    // The bow goes straight up here, so the panel takes the same arc each time for the same end
    // points.
    const Vector3 w = (obj->position() + target->position()) / 2.0f + Vector3(0, kUiBow, 0);
    TweenHandle flight =
        tween::MovePath(*obj, {w, target->position()}, kUiFlight, PathOf(PathType::CatmullRom));
    TweenHandle shrink = tween::Scale(*obj, vec::zero, kUiFlight);
    co_await Wait::Seconds(kUiFlight);
    // Only the panel is tested again: the target's position is already part of the path.
    if (!obj) co_return;
    // Tweens advance after routines in a frame: one ending in this very frame would write
    // over the restored pose, so both are finished first.
    flight.Kill(true);
    shrink.Kill(true);
    // Hidden before its pose is restored, so the full-sized panel is not seen back at its starting
    // place.
    obj->gameObject().SetActive(false);
    obj->set_localScale(scale);
    obj->set_localPosition(position);
}

// Scripts get the pointer overloads, which ignore null; the casts choose them over the reference
// versions of the same name.
CAFE_REGISTER(Tweens) {
    type.Base<Behaviour>()
        .Field("packHolder", &Tweens::packHolder)
        .Field("jumpPower", &Tweens::jumpPower)
        .Field("jumpPowerMoney", &Tweens::jumpPowerMoney)
        .Field("jumpDuration", &Tweens::jumpDuration)
        .Method("PopUpExternal", static_cast<void (Tweens::*)(GameObject*)>(&Tweens::PopUpExternal))
        .Method("Randomness", static_cast<void (Tweens::*)(GameObject*)>(&Tweens::Randomness));
}

}  // namespace cafe

/*
 * Plays the room's opening as two routines side by side. PupUpEffect starts the lock's routine,
 * then widens the given object from zero X scale past its peak and back in fixed steps, restores
 * the exact starting scale and hides the simplified scenery. Both routines test their object again
 * after a wait, since it may be destroyed meanwhile.
 */
#include "game/stations/storage_room.hpp"

#include "engine/anim/skinned_shape.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/rigidbody.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr float kPeakScale = 1.2f;
constexpr float kRestScale = 1.0f;
constexpr float kGrowStep = 0.14f;
constexpr float kSettleStep = 0.1f;
constexpr int kLockFrames = 26;
constexpr float kLockWeightPerFrame = 4.0f;
constexpr float kLockPush = 300.0f;
constexpr float kLockLifetime = 2.0f;
}  // namespace

Routine StorageRoom::PupUpEffect(Ref<GameObject> obj) {
    // Started before the null check, so the lock opens even when there is no object to scale.
    if (lockDoor) StartRoutine(LockRoutine());
    if (!obj) co_return;
    const Vector3 s0 = obj->transform().localScale();
    const Vector3 n = Normalized(s0);
    Vector3 scale{0, s0.y, s0.z};
    obj->transform().set_localScale(scale);
    // The thresholds are absolute scale values. A flat or frozen pop-up (a step of 0 or less)
    // would never reach them: it ends on the starting scale at once.
    const float grow = n.x * popUpSpeedModRoom * kGrowStep;
    const float settle = n.x * popUpSpeedModRoom * kSettleStep;
    // With a scale of (1, 1, 1) and a speed factor of 1, n.x is about 0.577 and grow about 0.081:
    // 15 steps reach 1.21, then 4 settle steps of about 0.058 end near 0.98.
    while (grow > 0 && scale.x < kPeakScale) {
        co_await Wait::FixedStep();
        if (!obj) co_return;
        scale.x += grow;
        obj->transform().set_localScale(scale);
    }
    while (settle > 0 && scale.x > kRestScale) {
        co_await Wait::FixedStep();
        if (!obj) co_return;
        scale.x -= settle;
        obj->transform().set_localScale(scale);
    }
    // The last step can pass the rest value, and the starting X scale need not be 1, so the exact
    // scale is written back.
    obj->transform().set_localScale(s0);
    if (fakeEnv) fakeEnv->SetActive(false);
}

Routine StorageRoom::LockRoutine() {
    Ref<GameObject> lock = lockDoor;
    if (!lock) co_return;
    lock->transform().SetParent(nullptr, true);
    for (int i = 0; i < kLockFrames; ++i) {
        if (auto* shape = lock->GetComponentInChildren<SkinnedShape>(true))
            shape->SetBlendShapeWeight(0, kLockWeightPerFrame * static_cast<float>(i));
        co_await Wait::EndOfFrame();
        if (!lock) co_return;
    }
    if (auto* body = lock->GetComponent<Rigidbody>()) {
        // Constraints are lifted before the push, as a frozen axis would not move.
        body->constraints = RigidbodyConstraints::None;
        body->AddForce(Vector3(0, kLockPush, 0));
    }
    Destroy(*lock, kLockLifetime);
}

CAFE_REGISTER(StorageRoom) {
    type.Base<Building>()
        .Field("fakeEnv", &StorageRoom::fakeEnv)
        .Field("lockDoor", &StorageRoom::lockDoor);
}

}  // namespace cafe

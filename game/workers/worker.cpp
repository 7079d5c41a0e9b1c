/*
 * Runs the timed speed-up offer of a cafe worker, plus the upgrades and movement steps that worker
 * kinds share, acting on the NavAgent of the same object. Enabling starts a cycle that waits,
 * shows the button and hides it again if nobody presses. A press ends that cycle, raises the speed
 * for a while and starts a new one. The static isShowingButton lets one worker's offer hold back
 * the others, while offering_ and offerSerial_ tell a worker whether the offer on screen is its
 * own.
 */
#include "game/workers/worker.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/nav/navagent.hpp"
#include "game/core/cues.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/ui/ui_transform_follower.hpp"

namespace cafe {

using namespace engine;

Notification Worker::speedUpWorkerAction;
// Shared by all workers, so whoever sets it must clear it: left true, it keeps the waiting cycles
// drawing new waits and no further offer appears.
bool Worker::isShowingButton = false;

// ---- upgrades -----------------------------------------------------------------------------

NavAgent* Worker::Agent() const { return GetComponent<NavAgent>(); }

// The factor is permanent and may arrive during a speed-up, because multiplying and dividing
// commute: 2 sped up to 3.4 and upgraded by 1.5 to 5.1 ends at 5.1 / 1.7 = 3.
void Worker::UpgradeSpeed(float mod) {
    if (NavAgent* agent = Agent()) agent->speed *= mod;
}

void Worker::UpgradeCapacity(int additionalSlots) {
    if (auto* stack = GetComponentInChildren<PickUpObjects>(true))
        stack->maxCountObjects += additionalSlots;
    else
        Log::Info("Worker '{}': no carried stack to make room on", gameObject().name);
}

// The base worker ignores this step; the hook is virtual so that a derived kind can act on it.
void Worker::UpgradeProfit(float) {}

float Worker::GetCurrentSpeed() const {
    const NavAgent* agent = Agent();
    return agent ? agent->speed : 0.0f;
}

void Worker::UnlockEffects() {
    const int count = transform().childCount();
    ParticleEffect* effect =
        count > 0 ? transform().child(count - 1)->GetComponentInChildren<ParticleEffect>(true)
                  : nullptr;
    // The cue does not depend on the particles: it is raised even when no effect was found.
    Cues::Raise(Cue::WorkerHired);
    if (effect)
        effect->Play();
    else
        Log::Info("Worker '{}': no hire effect on its last child", gameObject().name);
}

// ---- the speed-up offer -------------------------------------------------------------------

UiTransformFollower* Worker::Follower() const {
    return speedUpButton ? speedUpButton->GetComponent<UiTransformFollower>() : nullptr;
}

// The bounds are ints, so the wait is a whole number of seconds: 60 to 119 with the defaults.
float Worker::DrawOfferWait() const {
    return static_cast<float>(Random::Range(waitToShowMin, waitToShowMax));
}

void Worker::OnEnable() {
    if (speedUpButton) StartRoutine(WaitToShowSpeedUpButton());
}

void Worker::OnDisable() {
    // DeactivateButton clears the shared flag, so a worker without an offer must not call it here:
    // that would let a second button appear beside another worker's.
    if (offering_) DeactivateButton();
    // One division for each running speed-up, whose routine will not reach its own: two
    // overlapping ones made 1.7 * 1.7 = 2.89, and two divisions undo that. This relies on
    // TempSpeedUp being started with kSpeedUpMod.
    if (NavAgent* agent = Agent())
        for (; speedUps_ > 0; --speedUps_) agent->speed /= kSpeedUpMod;
    // Covers a worker without an agent, for which the loop above did not run.
    speedUps_ = 0;
}

Routine Worker::WaitToShowSpeedUpButton() {
    for (;;) {
        co_await Wait::Seconds(DrawOfferWait());
        while (isShowingButton) co_await Wait::Seconds(DrawOfferWait());
        // The button may have gone during the wait. Going on would set the shared flag for a
        // button that cannot appear and hold up the other workers.
        if (!speedUpButton) co_return;
        ActivateButton();
        // A press starts a second cycle, which with short waits can show a new offer before this
        // one wakes. offering_ would then read true again; only the serial tells the offers apart.
        const unsigned mine = offerSerial_;
        co_await Wait::Seconds(static_cast<float>(baseSecondsToShow));
        // Pressed, or taken down some other way: the cycle that follows belongs to that.
        if (!offering_ || offerSerial_ != mine) co_return;
        DeactivateButton();
    }
}

void Worker::ActivateButton() {
    isShowingButton = true;
    offering_ = true;
    ++offerSerial_;
    if (!speedUpButton) return;
    speedUpButton->SetActive(true);
    UiTransformFollower* follower = Follower();
    if (!follower) {
        Log::Info("Worker '{}': its speed-up button has no UiTransformFollower", gameObject().name);
        return;
    }
    if (speedUpTransform)
        follower->SetFollowTransform(*speedUpTransform);
    else
        follower->SetFollowTransform();
    // The follower keeps this callback, so it holds a Ref and tests it at the press instead of
    // using a bare this.
    Ref<Worker> self(this);
    follower->SetFunction([self] {
        if (self) self->TempUpgradeSpeed();
    });
}

void Worker::DeactivateButton() {
    isShowingButton = false;
    offering_ = false;
    if (!speedUpButton) return;
    speedUpButton->SetActive(false);
    if (UiTransformFollower* follower = Follower()) follower->SetFollowTransform();
}

void Worker::TempUpgradeSpeed() {
    if (speedUpWorkerAction.hasListeners()) speedUpWorkerAction.Raise();
    // Taking the offer down clears offering_, which makes the cycle that showed it end when it
    // wakes; the cycle started below replaces it.
    DeactivateButton();
    StartRoutine(TempSpeedUp(kSpeedUpMod));
    StartRoutine(WaitToShowSpeedUpButton());
}

Routine Worker::TempSpeedUp(float mod) {
    NavAgent* agent = Agent();
    if (!agent) co_return;
    agent->speed *= mod;
    ++speedUps_;
    co_await Wait::Seconds(static_cast<float>(secondsToSpeedUp));
    // The worker may have lost its agent meanwhile; the divisor is the same either way.
    if (NavAgent* now = Agent()) now->speed /= mod;
    --speedUps_;
}

// ---- steps the worker kinds share ---------------------------------------------------------

void Worker::WalkTo(const Transform& shelf) {
    // A shelf at (2, 0, 3) facing (0, 0, 1) sends the worker to (2, 0, 4).
    if (NavAgent* agent = Agent()) agent->SetDestination(shelf.position() + shelf.forward());
}

void Worker::Face(Vector3 point) {
    // Level with the worker, the target turns it without tilting it up or down.
    point.y = transform().position().y;
    transform().LookAt(point);
}

Routine Worker::WaitUntilStopped(float step) {
    for (;;) {
        const NavAgent* agent = Agent();
        // Checked before the first wait, so an agent already at rest, or none at all, ends the
        // routine at once.
        if (!agent || Magnitude(agent->velocity()) == 0) co_return;
        co_await Wait::Seconds(step);
    }
}

void Worker::PlaySleep(bool on) {
    if (!sleep) return;
    if (on)
        sleep->Play();
    else
        sleep->Stop();
}

CAFE_REGISTER(Worker) {
    type.Base<Behaviour>()
        .Property<bool>(
            "isShowingButton", [](Worker&) { return Worker::isShowingButton; },
            [](Worker&, const bool& v) { Worker::isShowingButton = v; })
        .Field("waitToShowMin", &Worker::waitToShowMin)
        .Field("waitToShowMax", &Worker::waitToShowMax)
        .Field("baseSecondsToShow", &Worker::baseSecondsToShow)
        .Field("secondsToSpeedUp", &Worker::secondsToSpeedUp)
        .Field("sleep", &Worker::sleep)
        .Field("speedUpTransform", &Worker::speedUpTransform)
        .Field("speedUpButton", &Worker::speedUpButton)
        .Property<float>("currentSpeed", [](Worker& w) { return w.GetCurrentSpeed(); })
        .Method("UpgradeSpeed", &Worker::UpgradeSpeed)
        .Method("UpgradeCapacity", &Worker::UpgradeCapacity)
        .Method("UpgradeProfit", &Worker::UpgradeProfit)
        .Method("UnlockEffects", &Worker::UnlockEffects)
        .Method("TempUpgradeSpeed", &Worker::TempUpgradeSpeed)
        .Method("ActivateButton", &Worker::ActivateButton)
        .Method("DeactivateButton", &Worker::DeactivateButton);
}

}  // namespace cafe

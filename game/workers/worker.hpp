#pragma once
// Worker: what every hired hand of the cafe shares. Hiring and upgrades change a worker
// through three hooks (walking speed, carrying capacity, profit); now and then a speed-up
// button floats over one worker's head, and a press makes that worker walk 1.7 times as fast
// for `secondsToSpeedUp`; hiring plays a one-shot effect. Only one offer is on screen at a time
// across all workers (`isShowingButton`).
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class NavAgent;
class ParticleEffect;
class Transform;
}  // namespace engine

namespace cafe {

class UiTransformFollower;

class Worker : public engine::Behaviour {
  public:
    // Raised each time the player presses a worker's speed-up button.
    static engine::Notification speedUpWorkerAction;
    // Some worker's offer is on screen.
    static bool isShowingButton;
    // How much faster a pressed speed-up makes the worker walk.
    static constexpr float kSpeedUpMod = 1.7f;

    int waitToShowMin = 60;                           // seconds before an offer, at least
    int waitToShowMax = 120;                          // and fewer than this
    int baseSecondsToShow = 20;                       // an offer left alone goes after this
    int secondsToSpeedUp = 10;                        // a pressed speed-up lasts this
    engine::Ref<engine::ParticleEffect> sleep;        // over the head while the worker idles
    engine::Ref<engine::Transform> speedUpTransform;  // where the button hangs over the worker
    // The on-screen button with a UiTransformFollower; none: this worker makes no offers.
    engine::Ref<engine::GameObject> speedUpButton;

    // The hooks of hiring and upgrades.
    void UpgradeSpeed(float mod);
    void UpgradeCapacity(int additionalSlots);
    virtual void UpgradeProfit(float mod);
    float GetCurrentSpeed() const;
    // The hire's one-shot effect: the particle effect on the worker's last child.
    void UnlockEffects();

    // The speed-up button's action: counts the press, hides the offer, speeds the worker up
    // and starts the wait for the next offer.
    void TempUpgradeSpeed();
    void ActivateButton();
    void DeactivateButton();
    // This worker's offer is on screen.
    bool IsOffering() const { return offering_; }

    // Starts the offer cycle (when a button is set).
    void OnEnable() override;
    // The routines stop with the worker: a shown offer is taken down and a running speed-up
    // is undone, so neither outlives it.
    void OnDisable() override;

    engine::Routine WaitToShowSpeedUpButton();
    engine::Routine TempSpeedUp(float mod);

  protected:
    // The steps the worker kinds share.
    engine::NavAgent* Agent() const;
    // Walk to a shelf: one unit in front of it, on the side it faces.
    void WalkTo(const engine::Transform& shelf);
    // Turn to look at `point` taken at the worker's own height.
    void Face(engine::Vector3 point);
    // Wait until stopped: a check every `step` seconds, going on at the first one that finds
    // the agent's velocity exactly zero.
    engine::Routine WaitUntilStopped(float step);
    void PlaySleep(bool on);

  private:
    UiTransformFollower* Follower() const;
    float DrawOfferWait() const;
    bool offering_ = false;
    unsigned offerSerial_ = 0;  // counts this worker's offers, so a cycle knows its own
    int speedUps_ = 0;          // speed-ups running now
};

}  // namespace cafe

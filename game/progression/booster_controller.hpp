#pragma once
// BoosterController: the three booster buttons of the main canvas (more profit, more carrying
// capacity, more speed). Each is offered now and then for a few seconds, its timer filling as
// the offer runs out; pressing it plays a rewarded video, and the reward switches the booster
// on for `bonusTime` seconds with a particle effect on the player. Nothing of it is saved: a
// restart ends every booster.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace cafe {

class CashHolder;

class BoosterController : public engine::Behaviour {
  public:
    // Index 0 profit, 1 capacity, 2 speed; the timers in the same order.
    std::vector<engine::Ref<engine::GameObject>> boosterButtons;
    std::vector<engine::Ref<engine::Image>> boosterTimers;
    int bonusTime = 60;                // seconds a booster's effect lasts
    int secondsBoosterAvaliable = 10;  // seconds a button stays offered
    int secondsToReloadMin = 20;       // the wait before an offer, in whole seconds:
    int secondsToReloadMax = 40;       // minimum included, maximum excluded
    // Every cash pile active in the scene when the controller starts.
    std::vector<engine::Ref<CashHolder>> cashHolders;
    // Boosters switched on by a rewarded video in this run (for `cafe sim`).
    int boostersTaken = 0;

    static constexpr const char* kProfitPlacement = "ad_rewarded_booster_profit";
    static constexpr const char* kCapacityPlacement = "ad_rewarded_booster_capacity";
    static constexpr const char* kSpeedPlacement = "ad_rewarded_booster_speed";

    void Start() override;
    // Switched off with boosts running (their routines stop with it): what they raised goes
    // back.
    void OnDisable() override;

    // The buttons' click handlers: a rewarded video when one is available, else nothing.
    void MoreProfit();
    void MoreCapacity();
    void MoreSpeed();
    // The rewards.
    void MorePrifitReward();
    void MoreCapacityReward();
    void MoreSpeedReward();
    bool IsAdReady() const;

    // Hides the button and waits to offer it again.
    void ReloadBooster(engine::GameObject* booster);
    engine::Routine Reload(engine::Ref<engine::GameObject> booster);
    // The offer of button `id`: its timer fills over secondsBoosterAvaliable, then it hides.
    engine::Routine TimerTick(int id);
    // Twice the player's carrying capacity, then back to what it was.
    engine::Routine DoublePlayerCapacity();
    // 1.5 times the player's speed, then back to what it was.
    engine::Routine UpgradePlayerSpeed();

  private:
    // Boosts of one kind overlap when its button is offered again before the last one ends:
    // the value found before the first is kept, and written back when the last one ends.
    int capacityRuns_ = 0;
    int capacityBase_ = 0;
    int speedRuns_ = 0;
    float speedBase_ = 0;

    // A rewarded video for booster `id` whose reward is that booster's.
    void Offer(int id);
    int IndexOf(const engine::GameObject* booster) const;
};

}  // namespace cafe

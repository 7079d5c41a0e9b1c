#pragma once
// Cashier: the hired hand who stands at a till. Its arrival in the till's cashier zone (its
// collider is on the cashier layer, 14) opens the pay point for good, so customers pay without
// the player; its profit level is the multiplier of every payment the till's cash pile takes,
// saved under its name. It never walks and never makes a speed-up offer. Its object is a child
// of its till's.
#include <string>

#include "engine/core/ref.hpp"
#include "game/workers/worker.hpp"

namespace cafe {

class CashHolder;

class Cashier : public Worker {
  public:
    // The till's cash pile: when none is set in the scene, the one among the children of the
    // till above the cashier, found at its first activation.
    engine::Ref<CashHolder> cashHolder;

    // The first activation: finds the pile and gives it the saved profit multiplier, if any.
    void Awake() override;
    // Empty: a cashier makes no speed-up offers.
    void OnEnable() override;
    // Sets the pile's multiplier to `mod` (it replaces the last one) and saves it.
    void UpgradeProfit(float mod) override;

    // The saved key of this cashier's multiplier: its object's name + "_profit_Bonus".
    std::string ProfitKey() const;

  private:
    void FindCashHolder();
};

}  // namespace cafe

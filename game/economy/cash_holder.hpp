#pragma once
// CashHolder: a pile of cash packs beside a till or a stand. Payments become packs stacked on
// the pile's holder spots (up to `packLimit`, the surplus counted in `cashBuffer`); when the
// player walks into the pickup zone the packs fly onto the player one per frame and pay into
// the wallet. The pile keeps its pack count and its buffer across restarts. The starter pile
// holds the starting money, pays all of it the moment its pickup starts (its packs then fly
// as a show) and is gone for good once picked up.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace cafe {

class CashHolder : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> indicator;  // the sign showing the amount being picked up
    int moneyPackValue = 1;                     // money each pack is worth at pickup
    int startMoneyValue = 10;                   // what the starter pile receives at first start
    bool starter = false;                       // this is the starter pile
    bool readyToBePicked = false;               // a filling has ended since the last pickup
    bool picking = false;                       // a pickup is running
    bool placing = false;                       // at least one filling is running
    int nextHolder = 0;                         // the holder spot that gets the next pack
    std::vector<engine::Ref<engine::Transform>> holders;   // children 1..n-1, built at start
    engine::Ref<engine::GameObject> pack;                  // the pack template, child 0
    std::vector<engine::Ref<engine::Rigidbody>> packsRbs;  // the packs on the pile, in order
    int cashBuffer = 0;                                    // money beyond the visible packs
    int packLimit = 30;                                    // most packs shown at once
    float profitBonus = 1.0f;       // lasting payment multiplier (the cashier's profit)
    float profitBonusBoost = 1.0f;  // temporary payment multiplier (the profit booster)
    std::string cashKey;            // saved key of the pack count (non-starter piles)
    float packY = 0.0f;             // vertical spacing of packs on a holder spot

    void Start() override;
    void OnDisable() override;
    // The pickup zone: a ready pile with packs starts a pickup when the player stands in it.
    void OnTriggerStay(engine::Collider& other) override;

    // Receives a payment: profitBonus x count x profitBonusBoost packs (single precision,
    // truncated toward zero).
    void LeaveMoney(int count);
    void SetProfitBonus(float newValue);
    // The payment multiplier is `mod` for `seconds`, then 1 again.
    void ProfitBoost(float mod, int seconds);
    // One more pack on the next holder spot, or one more in the buffer once the pile is full.
    void PlacePack();

    // The filling: waits for a running pickup, then places `count` packs 0.025 s apart.
    engine::Routine PlacingMoney(int count);
    // The pickup: every pack flies to `target` one per frame and pays into the wallet; the
    // buffer is spread over the packs with the remainder paid last.
    engine::Routine Picking(engine::Ref<engine::Transform> target);
    // Shows "+" and the amount being picked up on the sign for 2 s.
    engine::Routine IndicatorShow();
    engine::Routine Boost(float mod, int seconds);

    // The money the pile holds: moneyPackValue x packs + cashBuffer, kept to the 32-bit range.
    int HeldMoney() const;
    // The stable number the pile's saved keys are built from (see cash_holder.cpp).
    std::string PileId() const;
    // A 31-bit FNV-1a hash of a scene-file id, the same at every start.
    static int StableFileNumber(const std::string& fileId);

  private:
    void SaveCount() const;
    // Pays `amount` into the wallet, less what was paid ahead for the packs on the pile.
    void PayOut(int amount);
    void SetPickupZone(bool enabled);
    // Fillings running now; `placing` stays set until the last of them ends.
    int fillings_ = 0;
    // Packs paid and not yet placed by a running filling; saved with the count, so a game
    // closed mid-filling keeps the whole payment.
    std::int64_t pendingPacks_ = 0;
    bool signShown_ = false;  // an IndicatorShow has put the sign up and not yet taken it down
    // Money already in the wallet for what lies on the pile: the starter pile pays its
    // whole sum when its pickup starts.
    int paidAhead_ = 0;
    std::string bufferKey_;
};

}  // namespace cafe

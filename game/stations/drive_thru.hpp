#pragma once
// DriveThru: the drive-thru building on the street, bought like any building. Buying it takes
// the blocker off the car lane, pops the building up sideways and, the first time ever, sends
// the first car at once; every completed purchase is counted in "DriveThruValue". A drive-thru
// bought before is restored at start-up at once, without its pop-up or notification.
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/stations/building.hpp"

namespace cafe {

class DriveThru : public Building {
  public:
    // Raised when a drive-thru is bought (not when a bought one is restored).
    static engine::Notification driveThruBoughtAction;

    // The pop-up's absolute X scale thresholds and steps per physics step.
    static constexpr float kPeakScale = 1.2f;
    static constexpr float kRestScale = 1.0f;
    static constexpr float kGrowStep = 0.14f;
    static constexpr float kSettleStep = 0.1f;

    bool popUp = true;                        // false: bought before this start
    engine::Ref<engine::GameObject> blocker;  // blocks the car lane until bought
    bool isInProgress = false;                // no step reads it

    void Awake() override;
    // Grows `obj` sideways past 1.2 and settles it under 1, then counts the purchase.
    engine::Routine PupUpEffect(engine::Ref<engine::GameObject> obj) override;

  private:
    void ShowWorkerPanels();
    // Counts the completed purchase; the first one ever calls the first car.
    void CountPurchase();
};

}  // namespace cafe

/*
 * Specializes the purchase through the pop-up hook, which the base class runs both for a new
 * purchase and for the start-up replay of an old one. Awake settles which case applies by clearing
 * popUp for a bought drive-thru. The override then either just restores the lane and panels, or
 * announces, animates and counts the purchase.
 */
#include "game/stations/drive_thru.hpp"

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/store/prefs.hpp"
#include "game/customers/car_line.hpp"
#include "game/economy/player_star.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

Notification DriveThru::driveThruBoughtAction;

void DriveThru::Awake() {
    Building::Awake();
    const std::string idKey = SavedKeys::Building(buildingId);
    // Has to be settled before Start, whose replayed upgrade calls PupUpEffect and reads this
    // flag.
    if (Prefs::HasKey(idKey) && Prefs::GetInt(idKey) == 1) popUp = false;
}

void DriveThru::ShowWorkerPanels() {
    for (auto& panel : workerPan)
        if (panel) panel->SetActive(true);
}

Routine DriveThru::PupUpEffect(Ref<GameObject> obj) {
    // The bought state is saved after the pop-up starts, so the id key still reads 0 here
    // exactly on a real purchase.
    if (Prefs::GetInt(SavedKeys::Building(buildingId)) == 0 && PlayerStar::Instance)
        PlayerStar::Instance->IncrementLevel();
    // Done before the branch, because a restored drive-thru needs its lane open too.
    if (blocker) blocker->SetActive(false);
    if (!popUp) {
        ShowWorkerPanels();
        co_return;
    }
    driveThruBoughtAction.Raise();

    if (obj) {
        const Vector3 s0 = obj->transform().localScale();
        const Vector3 n = Normalized(s0);
        Vector3 scale{0, s0.y, s0.z};
        obj->transform().set_localScale(scale);
        // The thresholds are absolute scale values; a step of 0 or less would never reach
        // them, so such a pop-up ends on the starting scale at once.
        const float grow = n.x * kGrowStep;
        const float settle = n.x * kSettleStep;
        while (grow > 0 && scale.x < kPeakScale) {
            co_await Wait::FixedStep();
            // Leaves the loop instead of the routine: even if the object is destroyed
            // mid-animation, the panels still appear and the purchase is still counted.
            if (!obj) break;
            scale.x += grow;
            obj->transform().set_localScale(scale);
        }
        while (obj && settle > 0 && scale.x > kRestScale) {
            co_await Wait::FixedStep();
            if (!obj) break;
            scale.x -= settle;
            obj->transform().set_localScale(scale);
        }
        if (obj) obj->transform().set_localScale(s0);
    }
    ShowWorkerPanels();
    CountPurchase();
}

void DriveThru::CountPurchase() {
    if (Prefs::HasKey(SavedKeys::DriveThruValue)) {
        Prefs::SetInt(SavedKeys::DriveThruValue, Prefs::GetInt(SavedKeys::DriveThruValue) + 1);
        return;
    }
    // The missing key is what marks the first purchase ever. It is written before the search, so a
    // scene without a car line does not get another first time later.
    Prefs::SetInt(SavedKeys::DriveThruValue, 1);
    CarLine* line = nullptr;
    for (CarLine* l : gameObject().scene()->FindObjectsOfType<CarLine>()) {
        line = l;
        break;
    }
    if (line)
        line->SpawnFirstClient();
    else
        Log::Info("DriveThru '{}': no car line in the scene for the first car", name());
}

CAFE_REGISTER(DriveThru) {
    type.Base<Building>()
        .Field("popUp", &DriveThru::popUp)
        .Field("blocker", &DriveThru::blocker)
        .Field("isInProgress", &DriveThru::isInProgress);
}

}  // namespace cafe

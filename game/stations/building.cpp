/*
 * Carries a building from its asking price to the finished object and remembers how far it got.
 * Awake reads the saved state, then Start either replays the first upgrade of a bought building or
 * opens the purchase zone. The trigger callbacks set isInRange, and the PayBuilding routine reads
 * it before each tick while it moves coins from the wallet into buildingCost. A paid price leads
 * to UpgradeBuilding, which swaps the demo object for the main one, starts the pop-up and only
 * then saves the building as bought. Subclasses hook into that order, so it matters beyond this
 * class.
 */
#include "game/stations/building.hpp"

#include <cstdlib>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/navobstacle.hpp"
#include "engine/physics/collider.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/core/cues.hpp"
#include "game/economy/money_flow.hpp"
#include "game/economy/wallet.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/unlock_building_manager.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr int kTicksPerPrice = 80;
constexpr float kTickWait = 0.02f;
// The peak is a multiple of the starting height; the two steps below are per physics step, before
// the object's proportions and popUpSpeedMod scale them.
constexpr float kPopUpPeak = 1.2f;
constexpr float kPopUpGrow = 0.14f;
constexpr float kPopUpSettle = 0.1f;
constexpr float kActionZoneAway = -10.0f;
}  // namespace

// Integer division sets the pace: a price of 1000 gives -12 and a price of 250 gives -3. Below 80
// the division yields 0, which would never finish a purchase, so the result becomes -1.
int Building::TickAmount(int price) {
    const int amount = -(price / kTicksPerPrice);
    return amount == 0 ? -1 : amount;
}

// ---- creation and start ---------------------------------------------------------------

void Building::Awake() {
    const std::string idKey = SavedKeys::Building(buildingId);
    // A missing id key means this building has never been seen: it is entered as not bought, with
    // the price set in the scene as the amount owed.
    if (!Prefs::HasKey(idKey)) {
        Prefs::SetInt(idKey, 0);
        Prefs::SetInt(SavedKeys::BuildingCost(buildingId), buildingCost);
        return;
    }
    // Start has no other sign of an earlier purchase than the main object being active, so this
    // must happen before InitializeBuilding runs. The saved price no longer matters here and is
    // not read.
    if (Prefs::GetInt(idKey) == 1) {
        if (mainObject) mainObject->SetActive(true);
        return;
    }
    buildingCost = Prefs::GetInt(SavedKeys::BuildingCost(buildingId), buildingCost);
}

void Building::Start() { InitializeBuilding(); }

void Building::InitializeBuilding() {
    ShowCost();
    if (demoObject) buildCollider = demoObject->GetComponent<BoxCollider>();
    if (mainObject && mainObject->activeSelf()) {
        // buildingLevel is still 0 after loading, so this takes the same branch as a real purchase
        // and brings back the panels, the unlock chain and the swapped objects.
        UpgradeBuilding();
    } else if (buildCollider) {
        buildCollider->set_enabled(true);
    } else {
        Log::Info("Building '{}' ({}): no purchase zone on its demo object", gameObject().name,
                  buildingId);
    }
}

void Building::ShowCost() {
    if (cost) cost->text = std::to_string(buildingCost);
}

// ---- the purchase ---------------------------------------------------------------------

void Building::OnTriggerEnter(Collider& other) {
    if (!enabled() || other.gameObject().layer() != 3) return;
    // The demo object is switched off by the purchase, so a finished building ignores the player.
    if (!demoObject || !demoObject->activeSelf()) return;
    isInRange = true;
    Unlock();
}

void Building::OnTriggerExit(Collider& other) {
    if (other.gameObject().layer() == 3) isInRange = false;
}

void Building::Unlock() {
    if (isInRange) StartRoutine(PayBuilding());
}

void Building::StopAndSave() {
    if (MoneyFlow::Instance) MoneyFlow::Instance->StopFlow();
    JoinString(false);
}

void Building::OnDisable() { paying_ = false; }

Routine Building::PayBuilding() {
    if (paying_) co_return;
    paying_ = true;
    if (MoneyFlow::Instance && demoObject && demoObject->transform().childCount() > 0)
        MoneyFlow::Instance->StartFlow(*demoObject->transform().child(0));
    // Fixed for this run from what is owed now. A purchase left at 400 of 1000 resumes with 5
    // coins a tick instead of 12.
    const int resAtOnce = TickAmount(buildingCost);
    for (;;) {
        // Checked before the wallet, so a fully paid building completes even with no coins left.
        // The test is <= 0 because the last tick can pass zero: 250 in steps of 3 goes from 1 to
        // -2.
        if (buildingCost <= 0) {
            if (MoneyFlow::Instance) MoneyFlow::Instance->StopFlow();
            paying_ = false;
            // If the player left during the last wait, nothing is built yet. The paid price is
            // already saved, and the next entry comes straight here and completes the purchase.
            if (isInRange) {
                Cues::Raise(Cue::BuildingPopUp);
                UpgradeBuilding();
                // With the flag still set, another Unlock call would find the price paid and
                // upgrade a second time.
                isInRange = false;
            }
            co_return;
        }
        // resAtOnce is negative, so its negation is the number of coins a tick needs. With 3 a
        // tick, a wallet of 2 stops the purchase.
        if (!isInRange || !Wallet::Instance || Wallet::Instance->coins < -resAtOnce) {
            paying_ = false;
            StopAndSave();
            co_return;
        }
        Wallet::Instance->ChangeCoin(resAtOnce);
        buildingCost += resAtOnce;
        // Saved with every tick, not only when the purchase stops: the wallet saves its coins
        // at once, so a purchase cut short by the game closing would otherwise lose the money.
        JoinString(false);
        ShowCost();
        co_await Wait::Seconds(kTickWait);
    }
}

// ---- upgrade, pop-up, saving ----------------------------------------------------------

void Building::UpgradeBuilding() {
    for (auto& panel : workerPan)
        if (panel) panel->SetActive(true);
    // Runs for a purchase and for the start-up replay alike; later calls only switch on the panels
    // and raise the level.
    if (buildingLevel == 0) {
        if (UnlockBuildingManager::Instance)
            UnlockBuildingManager::Instance->UnlockNewBuildingForBuild(buildingId);
        else
            Log::Info("Building '{}': no UnlockBuildingManager in the scene", gameObject().name);
        if (mainObject) mainObject->SetActive(true);
        if (buildCollider) buildCollider->set_enabled(false);
        if (demoObject) demoObject->SetActive(false);
        if (mainObject) StartRoutine(PupUpEffect(mainObject));
        isBuilt = true;
    }
    buildingLevel += 1;
    // Must stay after the pop-up has started: overrides read the id key to tell a real purchase
    // (0) from a replay (1).
    JoinString(true);
    if (buildingId >= 0) AnalyticsManager::SendBuildingLevel(gameObject().name, buildingLevel, "");
}

Routine Building::PupUpEffect(Ref<GameObject> obj) {
    if (!obj) co_return;
    // Gathered up front and held as references, so obstacles destroyed during the animation are
    // skipped at the end.
    std::vector<Ref<NavObstacle>> obstacles;
    if (mainObject)
        for (NavObstacle* o : mainObject->GetComponentsInChildren<NavObstacle>())
            obstacles.emplace_back(o);
    const Vector3 s0 = obj->transform().localScale();
    // The steps follow the normalized height. A scale of (1, 1, 1) gives 0.577, so at speed 1 the
    // object grows about 0.081 a step, passes 1.2 after 15 steps and drops below 1 after 4 more.
    const Vector3 n = Normalized(s0);
    const float h = s0.y;
    Vector3 scale{s0.x, 0, s0.z};
    obj->transform().set_localScale(scale);
    // A flat, upside-down or frozen pop-up (speed 0) would never reach its goal: it ends on
    // the starting scale at once.
    const float grow = n.y * popUpSpeedMod * kPopUpGrow;
    const float settle = n.y * popUpSpeedMod * kPopUpSettle;
    while (grow > 0 && scale.y < h * kPopUpPeak) {
        co_await Wait::FixedStep();
        if (!obj) co_return;
        const float before = scale.y;
        scale.y += grow;
        obj->transform().set_localScale(scale);
        // A step too small to change the float would loop forever, so the animation gives up here.
        if (scale.y == before) break;
    }
    while (settle > 0 && scale.y > h) {
        co_await Wait::FixedStep();
        if (!obj) co_return;
        const float before = scale.y;
        scale.y -= settle;
        obj->transform().set_localScale(scale);
        if (scale.y == before) break;
    }
    // The loops overshoot their goals by part of a step; this restores the exact starting scale.
    obj->transform().set_localScale(s0);
    for (auto& o : obstacles)
        if (o) o->set_enabled(true);
}

void Building::PupUpExternal(GameObject& obj) { StartRoutine(PupUpEffect(&obj)); }

void Building::PupUpExternal(GameObject* obj) {
    if (obj) PupUpExternal(*obj);
}

// Only the centre's height moves, to fixed values, so repeating a state changes nothing.
void Building::SetActionCollider(bool state) {
    if (!actionCollider) return;
    Vector3 center = actionCollider->center();
    center.y = state ? 0.0f : kActionZoneAway;
    actionCollider->set_center(center);
}

// The two facts live under separate keys, and Awake looks at the bought one first, so the price
// left behind after a purchase does no harm.
void Building::JoinString(bool bought) {
    if (bought)
        Prefs::SetInt(SavedKeys::Building(buildingId), 1);
    else
        Prefs::SetInt(SavedKeys::BuildingCost(buildingId), buildingCost);
}

// PupUpExternal is overloaded, so the cast is needed to pick the pointer version.
CAFE_REGISTER(Building) {
    type.Base<Behaviour>()
        .Field("buildingId", &Building::buildingId)
        .Field("previousBuildingId", &Building::previousBuildingId)
        .Field("buildingCost", &Building::buildingCost)
        .Field("buildingLevel", &Building::buildingLevel)
        .Field("maxBuildingLevel", &Building::maxBuildingLevel)
        .Field("isBuilt", &Building::isBuilt)
        .Field("mainObject", &Building::mainObject)
        .Field("demoObject", &Building::demoObject)
        .Field("popUpSpeedMod", &Building::popUpSpeedMod)
        .Field("popUpSpeedModRoom", &Building::popUpSpeedModRoom)
        .Field("isInRange", &Building::isInRange)
        .Field("buildCollider", &Building::buildCollider)
        .Field("actionCollider", &Building::actionCollider)
        .Field("workerPan", &Building::workerPan)
        .Field("cost", &Building::cost)
        .Method("InitializeBuilding", &Building::InitializeBuilding)
        .Method("Unlock", &Building::Unlock)
        .Method("PayBuilding", &Building::PayBuilding)
        .Method("UpgradeBuilding", &Building::UpgradeBuilding)
        .Method("SetActionCollider", &Building::SetActionCollider)
        .Method("JoinString", &Building::JoinString)
        .Method("GetBuildingLevel", &Building::GetBuildingLevel)
        .Method("PupUpExternal",
                static_cast<void (Building::*)(GameObject*)>(&Building::PupUpExternal));
}

}  // namespace cafe

/*
 * Sells worker levels, applies their effects and keeps them across sessions. A row's press reaches
 * TryUnlock, which checks and takes the price, then UnlockWorker, which raises and saves the level
 * and either hires the worker or applies the upgrade. Start rebuilds saved workers by replaying
 * their steps without charging or notifying, then closes the panel. The worker's number is its
 * index in workersActivity, and workerLevel doubles as the index of the next step. The saved
 * WorkersHired count decides the spawn point and whether all rows are shown.
 */
#include "game/workers/worker_manager.hpp"

#include <climits>
#include <cmath>
#include <exception>

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "game/economy/wallet.hpp"
#include "game/progression/settings.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/services/saved_keys.hpp"
#include "game/workers/worker.hpp"
#include "game/workers/worker_button_panel.hpp"

namespace cafe {

using namespace engine;

Notification WorkerManager::hireWorkerAction;
Notification WorkerManager::upgradeWorkerAction;
Notification WorkerManager::maxUpgradeWorkerAction;

namespace {

// Carrying places from an authored float: truncated toward zero, held within int.
int Places(float param) {
    // Converting a float outside int's range is undefined, so such values are settled first.
    // INT_MAX as a float rounds up to 2147483648, hence >= and not >. In range, 2.9 gives 2 and
    // -2.9 gives -2.
    if (!std::isfinite(param)) return 0;
    if (param >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (param <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(param);
}

void RaiseIfHeard(const Notification& n) {
    if (n.hasListeners()) n.Raise();
}

}  // namespace

// ---- one worker's record ------------------------------------------------------------------

bool WorkerActivity::IsMaxLevel() const {
    // With no authored steps a worker is at its last level from the start and cannot be hired.
    return workerLevel >= static_cast<int>(upgradeParams.size());
}

// Level k reads entry k, so a worker at level 2 pays the price of entry 2. The 0 returned at the
// last level looks like a free step: callers must ask IsMaxLevel first.
int WorkerActivity::GetCost() const {
    if (IsMaxLevel() || workerLevel < 0) return 0;
    return upgradeParams[static_cast<std::size_t>(workerLevel)].workerCost;
}

Worker* WorkerActivity::GetWorker() const {
    return workerObject ? workerObject->GetComponent<Worker>() : nullptr;
}

// Call it after workerLevel was raised, once per level: reaching level 3 applies entry 2. Calling
// it twice would apply the same effect twice, as speed factors multiply and capacity adds up.
void WorkerActivity::UpgradeWorker() {
    if (workerLevel < 1 || workerLevel > static_cast<int>(upgradeParams.size())) return;
    const Upgrades& step = upgradeParams[static_cast<std::size_t>(workerLevel - 1)];
    // Leaves before the lookup, so a step without effect needs no Worker and logs nothing.
    if (step.type == UpgradeType::none) return;
    Worker* worker = GetWorker();
    if (!worker) {
        Log::Info("WorkerManager: worker '{}' has no Worker to upgrade", workerName);
        return;
    }
    switch (step.type) {
        case UpgradeType::speed:
            worker->UpgradeSpeed(step.param);
            break;
        case UpgradeType::capacity:
            worker->UpgradeCapacity(Places(step.param));
            break;
        case UpgradeType::profit:
            worker->UpgradeProfit(step.param);
            break;
        case UpgradeType::none:
            break;
    }
}

// ---- start and the panel ------------------------------------------------------------------

void WorkerManager::BuildColors() { colors = {ToColor32(disabledColor), ToColor32(activeColor)}; }

// The colours come first because LoadWorkers redraws the rows of restored workers with them.
// Closing comes last, after all the setup that the active panel has to do.
void WorkerManager::Start() {
    BuildColors();
    // A first run starts the count at 0, which OnEnable reads as nobody hired and Hire adds to.
    if (!Prefs::HasKey(SavedKeys::WorkersHired)) Prefs::SetInt(SavedKeys::WorkersHired, 0);
    LoadWorkers();
    if (auto* group = GetComponent<CanvasGroup>()) group->alpha = 1;
    gameObject().SetActive(false);
}

void WorkerManager::OnEnable() {
    const bool anyHired = Prefs::GetInt(SavedKeys::WorkersHired) != 0;
    Ref<WorkerManager> self(this);
    for (std::size_t i = 0; i < workersActivity.size(); ++i) {
        const WorkerActivity& record = workersActivity[i];
        WorkerButtonPanel* row = record.workerButtonPanel.get();
        // A press passes workerId, while the redraw below goes by index. The two must agree, or a
        // row would show one worker and buy another.
        if (row)
            row->InitButtonFunction(record.workerId, [self, id = record.workerId] {
                if (self) self->TryUnlock(id);
            });
        if (firstEnableSkip)
            firstEnableSkip = false;
        else
            UpdateRow(static_cast<int>(i));
        // Visibility is decided only here. The first hire closes the panel, so the remaining rows
        // appear at its next opening.
        if (row) row->gameObject().SetActive(anyHired || i == 0);
    }
}

void WorkerManager::ClosePanel() { gameObject().SetActive(false); }

void WorkerManager::UpdateRow(int worker) {
    WorkerActivity* record = Record(worker, "redraw");
    if (!record || !record->workerButtonPanel) return;
    record->workerButtonPanel->UpdateGraphics(colors, record->GetCost(), record->workerLevel,
                                              record->IsMaxLevel());
}

// One purchase changes the balance, and with it what the other rows can afford, so they are all
// redrawn together.
void WorkerManager::UpdateAllRows() {
    for (std::size_t i = 0; i < workersActivity.size(); ++i) UpdateRow(static_cast<int>(i));
}

// The pointer goes into workersActivity and holds only until that vector is resized. The text in
// what serves the log line alone.
WorkerActivity* WorkerManager::Record(int worker, const char* what) {
    if (worker >= 0 && worker < static_cast<int>(workersActivity.size()))
        return &workersActivity[static_cast<std::size_t>(worker)];
    Log::Info("WorkerManager '{}': {}: no worker number {} (the panel has {})", gameObject().name,
              what, worker, workersActivity.size());
    return nullptr;
}

// ---- saved workers ------------------------------------------------------------------------

void WorkerManager::LoadWorkers() {
    // Workers are saved by name, not by number: two records with the same name would share one
    // level.
    for (std::size_t i = 0; i < workersActivity.size(); ++i)
        if (Prefs::HasKey(SavedKeys::WorkerLevel(workersActivity[i].workerName)))
            LoadWorker(static_cast<int>(i));
}

void WorkerManager::LoadWorker(int worker) {
    WorkerActivity* record = Record(worker, "load");
    if (!record) return;
    const std::string key = SavedKeys::WorkerLevel(record->workerName);
    int saved = Prefs::GetInt(key);
    if (saved < 1) {
        // The key is written with the level reached, 1 or more: this one was not.
        Log::Info("WorkerManager: saved level {} under '{}' is no level; '{}' stays unhired", saved,
                  key, record->workerName);
        return;
    }
    const int last = static_cast<int>(record->upgradeParams.size());
    // Fewer steps may be authored now than when the level was saved: 9 saved with 5 steps comes
    // back as 5. The stored value itself is left as it was.
    if (saved > last) {
        Log::Info(
            "WorkerManager: saved level {} under '{}' is past the last level {}; '{}' "
            "comes back at {}",
            saved, key, last, record->workerName, last);
        saved = last;
    }
    if (record->workerObject)
        record->workerObject->SetActive(true);
    else
        Log::Info("WorkerManager: worker '{}' has no workerObject to bring back",
                  record->workerName);
    // The effects of entries 0 to saved - 1, in order; a level restored already stays.
    while (record->workerLevel < saved) {
        // The level goes up before the effect, since UpgradeWorker reads entry workerLevel - 1.
        // From level 0, a saved 3 applies entries 0, 1 and 2; a second load finds level 3 reached
        // and does not multiply the speed again.
        ++record->workerLevel;
        record->UpgradeWorker();
    }
    UpdateRow(worker);
}

// ---- hiring and upgrades ------------------------------------------------------------------

void WorkerManager::TryUnlock(int worker) {
    WorkerActivity* record = Record(worker, "buy");
    if (!record) return;
    if (record->IsMaxLevel()) {
        // Its price reads 0: paying it must not grant a level past the last.
        Log::Info("WorkerManager: '{}' is at its last level", record->workerName);
        return;
    }
    if (!Wallet::Instance) {
        Log::Info("WorkerManager: no Wallet to pay '{}' from", record->workerName);
        return;
    }
    const int cost = record->GetCost();
    // An advert-priced step (negative) is paid by the video: it passes whatever the balance.
    if (cost >= 0 && Wallet::Instance->coins < cost) return;
    // The price is negated: 100 takes 100 coins, and an advert step of -30 adds 30. INT_MIN has no
    // positive counterpart in int, so it is held at INT_MAX instead of overflowing.
    Wallet::Instance->ChangeCoin(cost == INT_MIN ? INT_MAX : -cost);
    // Granting follows payment, so the redraw at its end tints the rows by the new balance.
    UnlockWorker(worker);
}

void WorkerManager::UnlockWorker(int worker) {
    WorkerActivity* record = Record(worker, "grant");
    if (!record) return;
    // Tested again because this method is also registered on its own and can be called without
    // TryUnlock.
    if (record->IsMaxLevel()) {
        Log::Info("WorkerManager: '{}' is at its last level", record->workerName);
        return;
    }
    ++record->workerLevel;
    // Saved before any listener or effect runs, so a failure further on does not lose a level
    // already paid for.
    Prefs::SetInt(SavedKeys::WorkerLevel(record->workerName), record->workerLevel);
    AnalyticsManager::SendHireWorker(record->workerName);
    if (record->workerLevel == 1) {
        Hire(*record);
    } else {
        record->UpgradeWorker();
        RaiseIfHeard(upgradeWorkerAction);
        // The last step raises both notifications: with two steps authored, reaching level 2
        // counts as an upgrade and as the maximum.
        if (record->IsMaxLevel()) RaiseIfHeard(maxUpgradeWorkerAction);
    }
    // After a hire the panel is already switched off here, so the rows are drawn while closed.
    UpdateAllRows();
}

void WorkerManager::Hire(WorkerActivity& record) {
    // The level is paid and saved by now. An exception leaving here would skip the rest, and the
    // worker would stay switched off for this session.
    try {
        RaiseIfHeard(hireWorkerAction);
    } catch (const std::exception& e) {
        Log::Info("WorkerManager: a listener of the hire of '{}' failed: {}", record.workerName,
                  e.what());
    }
    // Counted after the notification, so a listener that reads the saved number still finds the
    // count before this hire.
    const int hired = Prefs::GetInt(SavedKeys::WorkersHired) + 1;
    Prefs::SetInt(SavedKeys::WorkersHired, hired);

    GameObject* object = record.workerObject.get();
    // Only workers that walk are moved; one without a NavAgent keeps its authored place.
    if (object && object->GetComponent<NavAgent>()) {
        // Hires 1 to 3 use entry 0, and the fourth and later ones entry 1. The position is set
        // before the object is switched on, so the worker does not appear elsewhere first.
        const std::size_t spawn = hired >= kSecondSpawnFromHire ? 1 : 0;
        if (spawn < spawnPoint.size() && spawnPoint[spawn])
            object->transform().set_position(spawnPoint[spawn]->position());
        else
            Log::Info("WorkerManager '{}': no spawn point {} for '{}'; it starts where it stands",
                      gameObject().name, spawn, record.workerName);
    }
    if (object)
        object->SetActive(true);
    else
        Log::Info("WorkerManager: worker '{}' has no workerObject to switch on", record.workerName);

    // The routine runs on Settings and not on this object, which is switched off just below and
    // could not carry it on. It is given the panel to reopen.
    if (Settings::settings && Settings::settings->isActiveAndEnabled())
        Settings::settings->StartRoutine(
            Settings::settings->WaitCamReturn(Ref<GameObject>(&gameObject())));
    else
        Log::Info(
            "WorkerManager '{}': no active Settings to reopen the panel; it opens again "
            "from its trigger",
            gameObject().name);
    gameObject().SetActive(false);

    // Played last, once the worker's object is active, because particles on an inactive object
    // would not show.
    if (Worker* w = record.GetWorker()) w->UnlockEffects();
}

// Scene data refers to these names, so renaming one here cuts it off from the authored values.
// colors is not listed, since BuildColors derives it from the two authored colours.
CAFE_REGISTER(WorkerManager) {
    RegisterEnum<UpgradeType>("UpgradeType", {{"none", UpgradeType::none},
                                              {"speed", UpgradeType::speed},
                                              {"capacity", UpgradeType::capacity},
                                              {"profit", UpgradeType::profit}});
    RegisterRecord<Upgrades>("Upgrades")
        .Field("type", &Upgrades::type)
        .Field("param", &Upgrades::param)
        .Field("workerCost", &Upgrades::workerCost);
    RegisterRecord<WorkerActivity>("WorkerActivity")
        .Field("workerName", &WorkerActivity::workerName)
        .Field("workerId", &WorkerActivity::workerId)
        .Field("workerObject", &WorkerActivity::workerObject)
        .Field("workerButtonPanel", &WorkerActivity::workerButtonPanel)
        .Field("workerLevel", &WorkerActivity::workerLevel)
        .Field("upgradeParams", &WorkerActivity::upgradeParams);
    type.Base<Behaviour>()
        .Field("spawnPoint", &WorkerManager::spawnPoint)
        .Field("workersActivity", &WorkerManager::workersActivity)
        .Field("disabledColor", &WorkerManager::disabledColor)
        .Field("activeColor", &WorkerManager::activeColor)
        .Field("firstEnableSkip", &WorkerManager::firstEnableSkip)
        .Method("TryUnlock", &WorkerManager::TryUnlock)
        .Method("UnlockWorker", &WorkerManager::UnlockWorker)
        .Method("LoadWorkers", &WorkerManager::LoadWorkers)
        .Method("LoadWorker", &WorkerManager::LoadWorker)
        .Method("ClosePanel", &WorkerManager::ClosePanel);
}

}  // namespace cafe

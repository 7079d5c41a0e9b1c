#pragma once
// WorkerManager: the hiring panel and the workers' levels. Each record of `workersActivity`
// is one worker and its row: the row hires the worker (level 1) and then buys its levels one
// by one, some of them for a rewarded video instead of money. The manager applies each
// level's effect to the worker (speed, capacity or profit), saves the levels, re-hires saved
// workers when the cafe opens, and raises the hire and upgrade notifications the quests count.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace cafe {

class Worker;
class WorkerButtonPanel;

// What one level does to its worker. The values' names and numbers are authored content.
enum class UpgradeType { none = 0, speed = 1, capacity = 2, profit = 3 };

// One step from a level to the next: its effect and its price (negative: granted for a
// rewarded video, and the wallet gains the price's absolute value).
struct Upgrades {
    UpgradeType type = UpgradeType::none;
    float param = 0;
    int workerCost = 0;
};

// One worker of the panel, authored in the scene.
struct WorkerActivity {
    std::string workerName;  // in the saved level's key and in the hire's report
    int workerId = 0;        // the worker's number: its index in workersActivity
    engine::Ref<engine::GameObject> workerObject;      // inactive until hired
    engine::Ref<WorkerButtonPanel> workerButtonPanel;  // its row
    int workerLevel = 0;                  // 0: not hired; L: hired and upgraded L - 1 times
    std::vector<Upgrades> upgradeParams;  // entry k: the step from level k to k + 1

    // The price of the next step; 0 at the last level.
    int GetCost() const;
    // The worker is at its last level (the length of upgradeParams).
    bool IsMaxLevel() const;
    // Applies the effect of the level just reached (entry workerLevel - 1) to the worker.
    void UpgradeWorker();
    // The Worker on workerObject, if any.
    Worker* GetWorker() const;
};

class WorkerManager : public engine::Behaviour {
  public:
    static engine::Notification hireWorkerAction;        // a worker was hired
    static engine::Notification upgradeWorkerAction;     // a hired worker gained a level
    static engine::Notification maxUpgradeWorkerAction;  // a worker reached its last level

    // Where newly hired walking workers are put: entry 0, and entry 1 from the fourth hire on.
    std::vector<engine::Ref<engine::Transform>> spawnPoint;
    std::vector<WorkerActivity> workersActivity;
    engine::Color disabledColor{0.6117647f, 0.73333335f, 0.8039216f, 1};  // price not affordable
    engine::Color activeColor{1, 0.69411767f, 0.14509805f, 1};            // price affordable
    // Built at start: disabledColor and activeColor in 8 bits.
    std::vector<engine::Color32> colors;
    // While set, the next row redraw of the enabling step is skipped (and the flag cleared).
    bool firstEnableSkip = true;

    // The hire that puts a walking worker at the second spawn point, and every one after it.
    static constexpr int kSecondSpawnFromHire = 4;

    // Builds the colours, restores the saved workers and closes the panel.
    void Start() override;
    // Binds every row and shows the rows: all of them once a worker was hired, else the first.
    void OnEnable() override;

    // Pays for the next step of worker number `worker` and grants it; nothing when the wallet
    // cannot pay (an advert-priced step always passes and adds its price to the wallet).
    void TryUnlock(int worker);
    // Grants the next step of worker number `worker`: a hire at level 1, else an upgrade.
    void UnlockWorker(int worker);
    void LoadWorkers();
    void LoadWorker(int worker);
    // The panel's close control.
    void ClosePanel();

    // Builds the colours the rows are tinted with from disabledColor and activeColor.
    void BuildColors();
    // Redraws the row of worker number `worker` for its next step.
    void UpdateRow(int worker);
    void UpdateAllRows();

  private:
    // The record of worker number `worker`, or null (with a console line) when there is none.
    WorkerActivity* Record(int worker, const char* what);
    void Hire(WorkerActivity& record);
};

}  // namespace cafe

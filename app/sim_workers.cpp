// Tells `cafe sim` how many workers were hired and how many levels they gained during the run,
// from what the hiring panel saves: each hire adds one to "WorkersHired", each level gained
// writes the worker's new level under its level key.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/sim_figures.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/saved_keys.hpp"

namespace {

using cafe::app::SimFigures;

bool IsLevelKey(const std::string& key) {
    static const std::string kPrefix = "worker_";
    static const std::string kSuffix = "_level";
    return key.size() > kPrefix.size() + kSuffix.size() && key.starts_with(kPrefix) &&
           key.ends_with(kSuffix);
}

class HiredWorkers final : public cafe::app::SimObserver {
  public:
    void StoreWritten(const std::string& key, const std::optional<engine::StoreValue>& before,
                      const engine::StoreValue& after) override {
        if (!IsLevelKey(key)) return;
        const int* now = std::get_if<int>(&after);
        const int* was = before ? std::get_if<int>(&*before) : nullptr;
        if (!now) return;
        const int from = was ? *was : 0;
        // A hire is the step to level 1; every step above it is an upgrade.
        if (from < 1 && *now >= 1) ++hired_;
        if (*now > from) upgrades_ += *now - std::max(from, 1);
    }
    void Fill(engine::Engine&, SimFigures& figures) override {
        figures.workersHired = hired_;
        figures.workerUpgrades = upgrades_;
    }

  private:
    long long hired_ = 0;
    long long upgrades_ = 0;
};

const bool connected = [] {
    cafe::app::AddSimObserver([] { return std::make_unique<HiredWorkers>(); });
    return true;
}();

}  // namespace

#pragma once
// What a run of `cafe sim` achieved, and the observers that find it out. The command itself
// knows only the store (the coins under "Coins"); the game adds observers for what only it
// knows (customers who paid, buildings bought, the tutorial's stage, quest rewards taken) with
// AddSimObserver, at start-up.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/store.hpp"

namespace engine {
class Engine;
}

namespace cafe::app {

// Each figure stays empty until some observer reports it.
struct SimFigures {
    std::optional<long long> coins;
    std::optional<long long> coinsEarned;
    std::optional<long long> customersPaid;
    std::optional<long long> buildingsBought;
    // The tutorial's stage last entered (empty when the scene has none), the game seconds at
    // which it was finished (empty while it runs; 0 when it was over before the run began),
    // and the quest rewards taken.
    std::optional<long long> tutorialStage;
    std::optional<double> tutorialDoneAt;
    std::optional<long long> questsClaimed;
    // Drive-thru cars that paid, and the game seconds at which the last building of the
    // unlock chain was bought (0 when all were bought before the run; empty while one is not).
    std::optional<long long> carsPaid;
    std::optional<double> allBoughtAt;
    // Slicing games won, and bottles customers took from the fridges.
    std::optional<long long> pizzasSliced;
    std::optional<long long> bottlesSold;
    // Workers hired and levels they gained after their hire, during the run.
    std::optional<long long> workersHired;
    std::optional<long long> workerUpgrades;
    // Rewarded videos shown (opened, or failing to show) and rewarded; boosters and bonuses
    // switched on by them; the named analytics events sent, by name.
    std::optional<long long> adsShown;
    std::optional<long long> adsRewarded;
    std::optional<long long> boostersTaken;
    std::optional<long long> bonusesTaken;
    std::optional<std::map<std::string, long long>> analytics;
};

class SimObserver {
  public:
    virtual ~SimObserver() = default;
    // Once the scene is loaded and started, before the first frame.
    virtual void Begin(engine::Engine& /*engine*/) {}
    virtual void AfterFrame(engine::Engine& /*engine*/) {}
    // Every write to the store from Begin on, with what the key held before (if anything).
    virtual void StoreWritten(const std::string& /*key*/,
                              const std::optional<engine::StoreValue>& /*before*/,
                              const engine::StoreValue& /*after*/) {}
    // At the end: fills the figures it knows.
    virtual void Fill(engine::Engine& engine, SimFigures& figures) = 0;
};

using SimObserverFactory = std::function<std::unique_ptr<SimObserver>()>;
void AddSimObserver(SimObserverFactory factory);
// One of each added kind, after the command's own (coins from the store).
std::vector<std::unique_ptr<SimObserver>> MakeSimObservers();

}  // namespace cafe::app

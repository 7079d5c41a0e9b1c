/*
 * Keeps the list of observer factories and derives the coin figures from store writes.
 * MakeSimObservers puts the coin observer first, then runs each factory once and skips those that
 * return null.
 */
#include "app/sim_figures.hpp"

#include <variant>

#include "engine/store/prefs.hpp"

namespace cafe::app {

namespace {

// Built on first use, so a factory may be added during static initialisation in whatever order the
// files run.
std::vector<SimObserverFactory>& Factories() {
    static std::vector<SimObserverFactory> factories;
    return factories;
}

// The wallet saves "Coins" after every change, so its writes tell both the balance and,
// summed over the rises, what was earned.
class CoinsObserver final : public SimObserver {
  public:
    void StoreWritten(const std::string& key, const std::optional<engine::StoreValue>& before,
                      const engine::StoreValue& after) override {
        if (key != "Coins") return;
        const int* now = std::get_if<int>(&after);
        if (!now) return;
        // A write from 100 to 130 earns 30, and one from 130 to 80 earns nothing. A missing or
        // non-integer earlier value counts as 0.
        const int* was = before ? std::get_if<int>(&*before) : nullptr;
        const long long previous = was ? *was : 0;
        if (*now > previous) earned_ += *now - previous;
    }
    void Fill(engine::Engine&, SimFigures& figures) override {
        engine::Store& store = engine::Prefs::Current();
        if (store.HasKey("Coins")) figures.coins = store.GetInt("Coins");
        figures.coinsEarned = earned_;
    }

  private:
    long long earned_ = 0;
};

}  // namespace

void AddSimObserver(SimObserverFactory factory) { Factories().push_back(std::move(factory)); }

std::vector<std::unique_ptr<SimObserver>> MakeSimObservers() {
    std::vector<std::unique_ptr<SimObserver>> out;
    out.push_back(std::make_unique<CoinsObserver>());
    for (auto& f : Factories())
        if (auto o = f()) out.push_back(std::move(o));
    return out;
}

}  // namespace cafe::app

// Tells `cafe sim` how many pizzas were sliced (slicing games won) and how many bottles
// customers took from the fridges (the fridge's saved count going down).
#include <optional>
#include <variant>

#include "app/sim_figures.hpp"
#include "engine/core/notification.hpp"
#include "game/minigames/pizza_cut.hpp"
#include "game/services/saved_keys.hpp"

namespace {

using cafe::app::SimFigures;

class SlicedPizzas final : public cafe::app::SimObserver {
  public:
    ~SlicedPizzas() override { Stop(); }
    void Begin(engine::Engine&) override {
        Stop();
        subscription_ = cafe::PizzaCut::pizzaCutAction.Subscribe([this] { ++sliced_; });
    }
    void Fill(engine::Engine&, SimFigures& figures) override {
        Stop();
        figures.pizzasSliced = sliced_;
    }

  private:
    void Stop() {
        if (subscription_) cafe::PizzaCut::pizzaCutAction.Unsubscribe(*subscription_);
        subscription_.reset();
    }
    std::optional<engine::Notification::Id> subscription_;
    long long sliced_ = 0;
};

// A fridge saves its count with every bottle in or out; each step down is a bottle sold.
class SoldBottles final : public cafe::app::SimObserver {
  public:
    void StoreWritten(const std::string& key, const std::optional<engine::StoreValue>& before,
                      const engine::StoreValue& after) override {
        if (cafe::SavedKeys::Owner(key) != "BottlePlacer") return;
        const int* now = std::get_if<int>(&after);
        const int* was = before ? std::get_if<int>(&*before) : nullptr;
        if (now && was && *now < *was) sold_ += *was - *now;
    }
    void Fill(engine::Engine&, SimFigures& figures) override { figures.bottlesSold = sold_; }

  private:
    long long sold_ = 0;
};

const bool connected = [] {
    cafe::app::AddSimObserver([] { return std::make_unique<SlicedPizzas>(); });
    cafe::app::AddSimObserver([] { return std::make_unique<SoldBottles>(); });
    return true;
}();

}  // namespace

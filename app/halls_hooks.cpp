// Tells `cafe sim` how many drive-thru cars paid and when the whole unlock chain had been
// bought.
#include <string>
#include <vector>

#include "app/sim_figures.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene.hpp"
#include "game/customers/car_client.hpp"
#include "game/stations/building.hpp"

namespace {

using cafe::app::SimFigures;

// A car raises manageCarClientAction once per payment.
class PayingCars final : public cafe::app::SimObserver {
  public:
    void Begin(engine::Engine&) override {
        subscription_ = cafe::CarClient::manageCarClientAction.Subscribe([this] { ++paid_; });
    }
    void Fill(engine::Engine&, SimFigures& figures) override { figures.carsPaid = paid_; }
    ~PayingCars() override {
        if (subscription_) cafe::CarClient::manageCarClientAction.Unsubscribe(*subscription_);
    }

  private:
    long long paid_ = 0;
    std::optional<engine::Notification::Id> subscription_;
};

// The chain is every building of the scene with an id (negative ids take no part); its last
// purchase is the frame after which none is left unbought.
class WholeChain final : public cafe::app::SimObserver {
  public:
    void Begin(engine::Engine& engine) override {
        for (cafe::Building* b : engine.scene().FindObjectsOfType<cafe::Building>(true))
            if (b->buildingId >= 0) chain_.emplace_back(b);
        Check(engine);
    }
    void AfterFrame(engine::Engine& engine) override {
        // A purchase takes seconds of paying: a look every few frames is exact enough.
        if (at_ || ++frames_ % kEvery != 0) return;
        Check(engine);
    }
    void Fill(engine::Engine& engine, SimFigures& figures) override {
        if (!at_) Check(engine);
        figures.allBoughtAt = at_;
    }

  private:
    static constexpr int kEvery = 6;
    void Check(engine::Engine& engine) {
        if (chain_.empty()) return;
        for (const auto& b : chain_)
            if (!b || b->buildingLevel == 0) return;
        at_ = engine.clock().time;
    }
    std::vector<engine::Ref<cafe::Building>> chain_;
    std::optional<double> at_;
    long long frames_ = 0;
};

const bool connected = [] {
    cafe::app::AddSimObserver([] { return std::make_unique<PayingCars>(); });
    cafe::app::AddSimObserver([] { return std::make_unique<WholeChain>(); });
    return true;
}();

}  // namespace

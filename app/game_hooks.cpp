// Connects the game's own pieces to the commands: the saved-key catalogue names the owners
// that `cafe keys` shows, and tells `cafe sim` which writes were purchases and how many
// customers paid.
#include <variant>

#include "app/keys.hpp"
#include "app/sim_figures.hpp"
#include "engine/core/notification.hpp"
#include "game/customers/client.hpp"
#include "game/services/saved_keys.hpp"

namespace {

using cafe::app::SimFigures;

// A building saves its id as the key, 1 once bought; a restored building writes nothing.
class BoughtBuildings final : public cafe::app::SimObserver {
  public:
    void StoreWritten(const std::string& key, const std::optional<engine::StoreValue>& before,
                      const engine::StoreValue& after) override {
        if (cafe::SavedKeys::Owner(key) != "Building" || key.find('_') != std::string::npos) return;
        const int* now = std::get_if<int>(&after);
        const int* was = before ? std::get_if<int>(&*before) : nullptr;
        if (now && *now == 1 && !(was && *was == 1)) ++bought_;
    }
    void Fill(engine::Engine&, SimFigures& figures) override { figures.buildingsBought = bought_; }

  private:
    long long bought_ = 0;
};

// A walk-in customer raises manageClientAction once per payment.
class PayingCustomers final : public cafe::app::SimObserver {
  public:
    ~PayingCustomers() override { Stop(); }
    void Begin(engine::Engine&) override {
        Stop();
        subscription_ = cafe::Client::manageClientAction.Subscribe([this] { ++paid_; });
    }
    void Fill(engine::Engine&, SimFigures& figures) override {
        Stop();
        figures.customersPaid = paid_;
    }

  private:
    void Stop() {
        if (subscription_) cafe::Client::manageClientAction.Unsubscribe(*subscription_);
        subscription_.reset();
    }
    std::optional<engine::Notification::Id> subscription_;
    long long paid_ = 0;
};

const bool connected = [] {
    cafe::app::SetKeyOwner(&cafe::SavedKeys::Owner);
    cafe::app::AddSimObserver([] { return std::make_unique<BoughtBuildings>(); });
    cafe::app::AddSimObserver([] { return std::make_unique<PayingCustomers>(); });
    return true;
}();

}  // namespace

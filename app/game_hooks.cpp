// Connects the game's own pieces to the commands: the saved-key catalogue names the owners
// that `cafe keys` shows, and tells `cafe sim` which writes were purchases.
#include <variant>

#include "app/keys.hpp"
#include "app/sim_figures.hpp"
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

const bool connected = [] {
    cafe::app::SetKeyOwner(&cafe::SavedKeys::Owner);
    cafe::app::AddSimObserver([] { return std::make_unique<BoughtBuildings>(); });
    return true;
}();

}  // namespace

#include "game/workers/cashier.hpp"

#include <cmath>
#include <optional>
#include <variant>

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/store/prefs.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/output_table_work_space.hpp"

namespace cafe {

using namespace engine;

namespace {
// A multiplier that leaves a payment something: finite and above zero. Anything else is
// a broken level or a damaged save, and would make the till pay nothing for good.
bool UsableMultiplier(float mod) { return std::isfinite(mod) && mod > 0.0f; }

// The saved multiplier, when the key holds a usable number.
std::optional<float> SavedMultiplier(const std::string& key) {
    const std::optional<StoreValue> value = Prefs::Current().Read(key);
    if (!value) return std::nullopt;
    float mod = 0;
    if (const float* f = std::get_if<float>(&*value))
        mod = *f;
    else if (const int* i = std::get_if<int>(&*value))
        mod = static_cast<float>(*i);
    else
        return std::nullopt;
    if (!UsableMultiplier(mod)) return std::nullopt;
    return mod;
}
}  // namespace

std::string Cashier::ProfitKey() const { return SavedKeys::CashierProfitBonus(gameObject().name); }

void Cashier::FindCashHolder() {
    if (cashHolder) return;
    const auto* till = GetComponentInParent<OutputTableWorkSpace>(true);
    if (till) cashHolder = till->GetComponentInChildren<CashHolder>(true);
    if (!cashHolder)
        Log::Info("Cashier '{}': no cash pile under {}; its profit level is saved but pays nothing",
                  gameObject().name, till ? "its till" : "a till above it");
}

void Cashier::Awake() {
    FindCashHolder();
    const std::string key = ProfitKey();
    if (!Prefs::HasKey(key)) return;
    const std::optional<float> saved = SavedMultiplier(key);
    if (!saved) {
        Log::Info(
            "Cashier '{}': saved profit under '{}' is not a multiplier above 0; the pile "
            "keeps its own",
            gameObject().name, key);
        return;
    }
    if (cashHolder) cashHolder->profitBonus = *saved;
}

void Cashier::OnEnable() {}

void Cashier::UpgradeProfit(float mod) {
    if (!UsableMultiplier(mod)) {
        Log::Info("Cashier '{}': profit level {} is not a multiplier above 0; ignored",
                  gameObject().name, mod);
        return;
    }
    // A level granted before the first activation finds the pile now.
    FindCashHolder();
    if (cashHolder) cashHolder->profitBonus = mod;
    Prefs::SetFloat(ProfitKey(), mod);
}

CAFE_REGISTER(Cashier) { type.Base<Worker>().Field("cashHolder", &Cashier::cashHolder); }

}  // namespace cafe

#include "game/economy/wallet.hpp"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/registry.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

Wallet* Wallet::Instance = nullptr;

namespace {
constexpr int kCompactAbove = 1000;
constexpr int kAtOnceUpTo = 9;
constexpr int kCountSteps = 10;
constexpr int kPhysicsStepsPerCount = 3;

// The counter's text for a balance it shows at once.
std::string FinalText(int to) {
    return to > kCompactAbove ? Wallet::CompactForm(to) : std::to_string(to);
}
}  // namespace

void Wallet::Awake() {
    if (!Instance) Instance = this;
}

void Wallet::OnDisable() {
    // A count cut short would leave the counter on one of its steps.
    if (CoinsPan) CoinsPan->text = FinalText(coins);
}

void Wallet::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Wallet::Load() {
    loaded_ = true;
    if (Prefs::HasKey(SavedKeys::Coins))
        coins = Prefs::GetInt(SavedKeys::Coins);
    else
        Prefs::SetInt(SavedKeys::Coins, 0);
}

void Wallet::Start() {
    if (!loaded_) Load();
    ChangeCoin(0);
}

void Wallet::ChangeCoin(int added) {
    // A change that comes before the wallet's start would otherwise save over the stored
    // balance with a wallet that has not read it yet.
    if (!loaded_) Load();
    const int from = coins;
    const std::int64_t sum = std::int64_t{from} + added;
    const int to =
        static_cast<int>(sum > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
                         : sum < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                 : sum);
    if (isActiveAndEnabled()) {
        StartRoutine(VisualChange(CoinsPan, from, to));
    } else if (CoinsPan) {
        // A hidden counter runs no routines: it shows the balance when it comes back.
        CoinsPan->text = FinalText(to);
    }
    coins = to;
    SaveResources();
}

void Wallet::SaveResources() { Prefs::SetInt(SavedKeys::Coins, coins); }

Routine Wallet::VisualChange(Ref<Text> field, int from, int to) {
    const unsigned ticket = ++visualChanges_;
    const std::int64_t change = std::int64_t{to} - from;
    if (to > kCompactAbove || std::llabs(change) <= kAtOnceUpTo) {
        writtenAtOnce_ = ticket;
        if (field) field->text = FinalText(to);
        co_return;
    }
    for (int i = 1; i <= kCountSteps; ++i) {
        for (int s = 0; s < kPhysicsStepsPerCount; ++s) co_await Wait::FixedStep();
        if (!field || writtenAtOnce_ > ticket) co_return;
        field->text = std::to_string(CountStep(from, to, i));
    }
}

std::string Wallet::CompactForm(int value) {
    if (value <= kCompactAbove) return std::to_string(value);
    return std::to_string(value / 1000) + "." + std::to_string(value % 1000 / 100) + "K";
}

int Wallet::CountStep(int from, int to, int step) {
    if (step >= kCountSteps) return to;
    const float change = static_cast<float>(std::int64_t{to} - from);
    const float value = static_cast<float>(from) + change * static_cast<float>(step) / kCountSteps;
    // Single precision can round a step near the top of the range past it.
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

CAFE_REGISTER(Wallet) {
    type.Base<Behaviour>()
        .Field("CoinsPan", &Wallet::CoinsPan)
        .Field("coins", &Wallet::coins)
        .Method("ChangeCoin", &Wallet::ChangeCoin)
        .Method("SaveResources", &Wallet::SaveResources);
}

}  // namespace cafe

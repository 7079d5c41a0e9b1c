#pragma once
// Wallet: the cafe's one money balance. Every earning and spending goes through ChangeCoin,
// which saves "Coins" at once and animates the money counter: small changes and balances
// above 1000 are written at once (the latter in the compact "12.3K" form), larger changes
// count up or down in ten steps. The balance has no lower bound: spenders check `coins`.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Text;
}  // namespace engine

namespace cafe {

class Wallet : public engine::Behaviour {
  public:
    // The first wallet created.
    static Wallet* Instance;

    engine::Ref<engine::Text> CoinsPan;  // the money counter on screen
    int coins = 0;                       // the balance

    void Awake() override;
    // Reads "Coins" (writing 0 when absent) and shows the balance.
    void Start() override;
    // A hidden counter runs no count: it shows the balance as it stands.
    void OnDisable() override;
    void OnDestroy() override;

    // Changes the balance by `added` (negative to spend), saves it and animates the counter.
    // Refuses nothing; a balance that would leave the 32-bit range stops at its end.
    void ChangeCoin(int added);
    // Stores `coins` under "Coins".
    void SaveResources();
    // The counter text from `from` to `to`: at once when `to` is above 1000 or the change is
    // 9 or less, otherwise ten steps of three physics steps each in plain digits.
    engine::Routine VisualChange(engine::Ref<engine::Text> field, int from, int to);

    // The counter's compact thousands form: "1.0K" for 1001, "1234.5K" for 1234567. No
    // rounding and no larger unit; values of 1000 and less are plain decimal.
    static std::string CompactForm(int value);
    // The value of counting step `step` (1..10) from `from` to `to`, truncated toward zero;
    // step 10 is `to` itself.
    static int CountStep(int from, int to, int step);

  private:
    // Reads the saved balance once, before the first change or at start.
    void Load();
    bool loaded_ = false;
    // Each counter change takes a ticket; a count stops writing once a later change has
    // written its final text at once, so an older count never leaves a stale value showing.
    unsigned visualChanges_ = 0;
    unsigned writtenAtOnce_ = 0;
};

}  // namespace cafe

/*
 * A bonus spot alternates between hidden and on offer. Walking in registers the reward and opens
 * the panel, which holds the player; the buttons then lead to a rewarded ad through GetBonus or to
 * a refusal. Afterwards the trigger hides, and WaitToReset brings it back after a pause unless the
 * bonus was taken for good. Start takes the same hiding path, so a spot first appears only after a
 * wait.
 */
#include "game/progression/bonus_trigger.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/core/player_movement.hpp"
#include "game/economy/money_flow.hpp"
#include "game/progression/settings.hpp"
#include "game/services/ad_manager.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

int BonusTrigger::taken = 0;

namespace {

constexpr int kPlayerLayer = 3;

// PlayerMovement is looked up on the money-flow object at each call; callers must handle null.
PlayerMovement* Movement() {
    return MoneyFlow::Instance ? MoneyFlow::Instance->GetComponent<PlayerMovement>() : nullptr;
}

}  // namespace

void Bonus::Initialize(BonusTrigger& bonusTrigger) {
    trigger = Ref<BonusTrigger>(&bonusTrigger);
    Ref<BonusTrigger> owner = trigger;
    if (activateButton) {
        // Initialize runs at start and again on every entry, so old listeners must go first, or
        // one click would call GetBonus several times.
        activateButton->onClick.calls.clear();
        activateButton->onClick.RemoveAllListeners();
        activateButton->onClick.AddListener([owner] {
            if (owner) owner->bonus.GetBonus();
        });
    }
    if (noButton) {
        noButton->onClick.calls.clear();
        noButton->onClick.RemoveAllListeners();
        noButton->onClick.AddListener([owner] {
            if (owner) owner->bonus.HideBonusPanel();
        });
        noButton->onClick.AddListener([owner] {
            if (owner) owner->bonus.InitialHideBonus();
        });
    }
    if (fieldToChange) fieldToChange->text = fieldText;
}

void Bonus::ShowBonusPanel() {
    if (panel) panel->SetActive(true);
    if (PlayerMovement* movement = Movement()) {
        movement->set_enabled(false);
        // Sending the player to where they already stand replaces any earlier walking target.
        movement->GoTo(movement->transform().position());
    }
}

void Bonus::HideBonusPanel() {
    if (panel) panel->SetActive(false);
    if (PlayerMovement* movement = Movement()) movement->set_enabled(true);
}

void Bonus::InitialHideBonus() {
    if (!trigger) return;
    trigger->gameObject().SetActive(false);
    // The trigger's own object is hidden: the always-active settings object keeps the time.
    if (Settings::settings)
        Settings::settings->StartRoutine(WaitToReset(trigger));
    else
        Log::Info("Bonus '{}': no settings object to wait on; it stays hidden", name);
}

void Bonus::GetBonus() {
    // When no ad can be shown nothing changes: the panel stays open and the player stays held
    // until a button succeeds. The effect itself is not applied here but by the reward function
    // set on entry.
    if (!AdManager::ShowRewarded(placement)) return;
    if (panel) panel->SetActive(false);
    if (trigger) trigger->gameObject().SetActive(false);
    ++BonusTrigger::taken;
    // A one-time bonus starts no wait, so its trigger stays hidden.
    if (oneTimeOnly)
        Prefs::SetInt(SavedKeys::BonusGetOnce(name), 1);
    else if (MoneyFlow::Instance)
        MoneyFlow::Instance->StartRoutine(WaitToReset(trigger));
    if (PlayerMovement* movement = Movement()) movement->set_enabled(true);
}

void Bonus::InvokeEffect() { effect.Invoke(); }

// The key's presence decides; its value is not read.
bool Bonus::TakenForGood() const { return Prefs::HasKey(SavedKeys::BonusGetOnce(name)); }

Routine Bonus::WaitToReset(Ref<BonusTrigger> owner) {
    if (!owner) co_return;
    const int min = owner->bonus.secondsToResetMin;
    const int max = owner->bonus.secondsToResetMax;
    // When the maximum is not above the minimum, the minimum is used as it stands.
    co_await Wait::Seconds(static_cast<float>(max > min ? Random::Range(min, max) : min));
    // The trigger may be destroyed during the wait, so it is tested again. The second test also
    // keeps a one-time bonus taken earlier from reappearing after Start.
    if (!owner || owner->bonus.TakenForGood()) co_return;
    owner->gameObject().SetActive(true);
}

void BonusTrigger::Start() {
    bonus.Initialize(*this);
    bonus.InitialHideBonus();
}

void BonusTrigger::OnTriggerEnter(Collider& other) {
    if (other.gameObject().layer() != kPlayerLayer) return;
    Ref<BonusTrigger> self(this);
    // The reward is set before the panel opens, because the panel's button can lead straight to
    // ShowRewarded for this placement.
    AdManager::SetRewardFunction(
        [self] {
            if (self) self->bonus.InvokeEffect();
        },
        bonus.placement);
    bonus.Initialize(*this);
    bonus.ShowBonusPanel();
}

CAFE_REGISTER(BonusTrigger) {
    RegisterRecord<Bonus>("Bonus")
        .Field("name", &Bonus::name)
        .Field("placement", &Bonus::placement)
        .Field("id", &Bonus::id)
        .Field("oneTimeOnly", &Bonus::oneTimeOnly)
        .Field("secondsToResetMin", &Bonus::secondsToResetMin)
        .Field("secondsToResetMax", &Bonus::secondsToResetMax)
        .Field("trigger", &Bonus::trigger)
        .Field("panel", &Bonus::panel)
        .Field("activateButton", &Bonus::activateButton)
        .Field("noButton", &Bonus::noButton)
        .Field("fieldToChange", &Bonus::fieldToChange)
        .Field("fieldText", &Bonus::fieldText)
        .Field("effect", &Bonus::effect);
    type.Base<Behaviour>().Field("bonus", &BonusTrigger::bonus);
}

}  // namespace cafe

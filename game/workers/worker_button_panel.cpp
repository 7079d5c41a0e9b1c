/*
 * Binds and draws one worker's row in the hiring panel. The owner hands over a purchase action,
 * which the buy and upgrade buttons run directly and the advert button passes to AdManager as the
 * reward. Each redraw picks the controls to show from the price, the level and the max-level flag,
 * and reads the wallet to enable and tint the price button. The row decides nothing about the
 * purchase itself: the action does that.
 */
#include "game/workers/worker_button_panel.hpp"

#include <string>
#include <utility>

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/economy/wallet.hpp"
#include "game/services/ad_manager.hpp"

namespace cafe {

using namespace engine;

namespace {

// Two overloads, because a component reaches its object through gameObject() while a GameObject is
// switched directly. Unset parts are skipped, so a row may lack some of them.
template <class T>
void Show(const Ref<T>& part, bool on) {
    if (part) part->gameObject().SetActive(on);
}
void Show(const Ref<GameObject>& part, bool on) {
    if (part) part->SetActive(on);
}

// The button's graphic, also before the button first woke (a row drawn while the panel is
// closed): then the image on its object, as the button itself will take.
Graphic* TargetGraphic(const Button& button) {
    if (Graphic* g = button.targetGraphic.get()) return g;
    return button.GetComponent<Image>();
}

}  // namespace

void WorkerButtonPanel::InitButtonFunction(int /*workerId*/, std::function<void()> action) {
    res = std::move(action);
    Ref<WorkerButtonPanel> self(this);
    // Both buttons share one action, since it works out from the worker's level whether to hire or
    // upgrade.
    for (Button* button : {buyButton.get(), upgradeButton.get()}) {
        if (!button) continue;
        // The row is bound again at each opening of the panel; without this, a press after the
        // second opening would buy twice.
        button->onClick.RemoveAllListeners();
        // The listener has its own copy of the action, and tests self only afterwards, as the
        // action may have removed the row.
        button->onClick.AddListener([self, action = res] {
            if (action) action();
            if (self) self->ShowFX();
        });
    }
    if (Button* button = adButton.get()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self] {
            if (self) self->WatchAd();
        });
    }
}

void WorkerButtonPanel::UpdateGraphics(const std::vector<Color32>& colors, int cost, int level,
                                       bool isMaxLevel) {
    Show(adButton, false);
    // A negative price marks an advert step. This comes before the max-level test without
    // clashing, because a worker at its last level reports a price of 0.
    if (cost < 0) {
        Show(buyButton, false);
        Show(upgradeButton, false);
        Show(adButton, true);
        if (levelShown) levelShown->text = std::to_string(level);
        AdManager::SetRewardFunction(res, kAdPlacement);
        return;
    }
    if (isMaxLevel) {
        Show(buyButton, false);
        Show(upgradeButton, false);
        Show(maxLevelPanel, true);
    } else {
        if (level > 0) Show(buyButton, false);
        const Ref<Text>& label = level > 0 ? upgradeCost : buyCost;
        const Ref<Button>& button = level > 0 ? upgradeButton : buyButton;
        if (label) label->text = std::to_string(cost);
        if (button) {
            Show(button, true);
            // A balance equal to the price is enough: 50 coins pay 50, 49 do not. Without a wallet
            // the button stays disabled.
            const bool affordable = Wallet::Instance && Wallet::Instance->coins >= cost;
            button->interactable = affordable;
            Graphic* graphic = TargetGraphic(*button);
            // Index 0 is the unaffordable tint and 1 the affordable one. The size test covers a
            // row drawn before the manager has built its colours.
            if (graphic && colors.size() >= 2) graphic->color = ToColor(colors[affordable ? 1 : 0]);
        }
    }
    if (levelShown) levelShown->text = std::to_string(level);
}

void WorkerButtonPanel::WatchAd() {
    // Without an action a watched video would grant nothing, so none is started.
    if (!res) {
        Log::Info("WorkerButtonPanel '{}': no purchase action bound for its advert",
                  gameObject().name);
        return;
    }
    AdManager::ShowRewarded(res, kAdPlacement);
}

void WorkerButtonPanel::ShowFX() {
    if (fx) fx->Play();
}

// res is not listed: it is bound at run time by InitButtonFunction, not authored.
CAFE_REGISTER(WorkerButtonPanel) {
    type.Base<Behaviour>()
        .Field("buyCost", &WorkerButtonPanel::buyCost)
        .Field("buyButton", &WorkerButtonPanel::buyButton)
        .Field("adButton", &WorkerButtonPanel::adButton)
        .Field("upgradeCost", &WorkerButtonPanel::upgradeCost)
        .Field("upgradeButton", &WorkerButtonPanel::upgradeButton)
        .Field("maxLevelPanel", &WorkerButtonPanel::maxLevelPanel)
        .Field("fx", &WorkerButtonPanel::fx)
        .Field("levelShown", &WorkerButtonPanel::levelShown)
        .Method("WatchAd", &WorkerButtonPanel::WatchAd)
        .Method("ShowFX", &WorkerButtonPanel::ShowFX);
}

}  // namespace cafe

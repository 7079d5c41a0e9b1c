#include "app/bot_extras.hpp"

#include <algorithm>

#include "app/bot_touch.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "game/progression/bonus_trigger.hpp"
#include "game/progression/booster_controller.hpp"

namespace cafe::app {

using namespace engine;

void BotExtrasHand::Find(Scene& scene) {
    // Every frame's look through the whole scene cost more than the rest of the frame.
    triggers_.clear();
    boosters_.clear();
    for (BonusTrigger* t : scene.FindObjectsOfType<BonusTrigger>(true)) triggers_.emplace_back(t);
    for (BoosterController* b : scene.FindObjectsOfType<BoosterController>(true))
        boosters_.emplace_back(b);
    found_ = true;
}

bool BotExtrasHand::Play(Scene& scene) {
    if (!found_) Find(scene);
    if (down_) {
        Input::EndTouch();
        down_ = false;
        return true;
    }
    // A video plays: the game stands still and so does the bot.
    if (Time::timeScale() == 0) return true;
    for (const Ref<BonusTrigger>& trigger : triggers_) {
        if (!trigger) continue;
        const Bonus& bonus = trigger->bonus;
        if (!bonus.panel || !bonus.panel->activeInHierarchy() || !bonus.activateButton) continue;
        if (!triedYes_ && TouchButton(*bonus.activateButton)) {
            down_ = triedYes_ = true;
            ++touches_;
        } else if (bonus.noButton && TouchButton(*bonus.noButton)) {
            down_ = true;  // no video to take it with: declined
            triedYes_ = false;
        }
        return true;
    }
    triedYes_ = false;
    std::erase_if(pressed_, [&](const GameObject* b) {
        for (const Ref<BoosterController>& boosters : boosters_)
            if (boosters && boosters->isActiveAndEnabled())
                for (const Ref<GameObject>& button : boosters->boosterButtons)
                    if (button.get() == b) return !button->activeInHierarchy();
        return true;
    });
    for (const Ref<BoosterController>& boosters : boosters_) {
        if (!boosters || !boosters->isActiveAndEnabled()) continue;
        for (const Ref<GameObject>& button : boosters->boosterButtons) {
            if (!button || !button->activeInHierarchy()) continue;
            if (std::find(pressed_.begin(), pressed_.end(), button.get()) != pressed_.end())
                continue;
            auto* touch = button->GetComponent<Button>();
            if (!touch || !boosters->IsAdReady() || !TouchButton(*touch)) continue;
            down_ = true;
            ++touches_;
            pressed_.push_back(button.get());
            return true;
        }
    }
    return false;
}

}  // namespace cafe::app

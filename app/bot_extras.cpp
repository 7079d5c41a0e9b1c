#include "app/bot_extras.hpp"

#include <algorithm>

#include "app/bot_touch.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "game/progression/bonus_trigger.hpp"
#include "game/progression/booster_controller.hpp"
#include "game/progression/player_bonuses.hpp"
#include "game/progression/rate_us_panel.hpp"

namespace cafe::app {

using namespace engine;

void BotExtrasHand::Find(Scene& scene) {
    // Every frame's look through the whole scene cost more than the rest of the frame.
    triggers_.clear();
    boosters_.clear();
    prompts_.clear();
    for (BonusTrigger* t : scene.FindObjectsOfType<BonusTrigger>(true)) triggers_.emplace_back(t);
    for (BoosterController* b : scene.FindObjectsOfType<BoosterController>(true))
        boosters_.emplace_back(b);
    for (RateUsPanel* r : scene.FindObjectsOfType<RateUsPanel>(true)) prompts_.emplace_back(r);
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
    // The prompt lies over the panels under it: it is answered first.
    if (AnswerRatePrompt(scene)) return true;
    if (TakeBonus()) return true;
    triedYes_ = false;
    return TakeBooster();
}

bool BotExtrasHand::AnswerRatePrompt(Scene& scene) {
    for (const Ref<RateUsPanel>& rate : prompts_) {
        if (!rate || !rate->isActiveAndEnabled()) continue;
        const auto& children = rate->transform().children();
        if (children.empty() || !children[0]->gameObject().activeInHierarchy()) continue;
        // A person who enjoys the cafe says so: the review flow is launched.
        for (const char* answer : {"OnClickRateUs", "OnClickNope"}) {
            Button* button = ButtonCalling(scene, *rate, answer);
            if (Pressable(button) && TouchButton(*button)) {
                down_ = true;
                ++touches_;
                return true;
            }
        }
    }
    return false;
}

bool BotExtrasHand::TakeBonus() {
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
    return false;
}

bool BotExtrasHand::BoosterWanted(int index) {
    // Only the profit booster pays more than the video's time: the piles' money doubled for
    // its time (a minute) against half a minute of a frozen game. Half again the speed for a
    // minute saves less walking than that, and twice the capacity saves a trip now and then;
    // the bot earned less for each of those it took (docs/cafe-scene.md has the figures).
    if (index != kProfit) return false;
    const PlayerBonuses* player = PlayerBonuses::Instance;
    if (!player || index >= static_cast<int>(player->effects.size())) return true;
    const Ref<ParticleEffect>& effect = player->effects[index];
    return !effect || !effect->isPlaying();
}

bool BotExtrasHand::TakeBooster() {
    std::erase_if(pressed_, [&](const GameObject* b) {
        for (const Ref<BoosterController>& boosters : boosters_)
            if (boosters && boosters->isActiveAndEnabled())
                for (const Ref<GameObject>& button : boosters->boosterButtons)
                    if (button.get() == b) return !button->activeInHierarchy();
        return true;
    });
    for (const Ref<BoosterController>& boosters : boosters_) {
        if (!boosters || !boosters->isActiveAndEnabled()) continue;
        for (std::size_t i = 0; i < boosters->boosterButtons.size(); ++i) {
            const Ref<GameObject>& button = boosters->boosterButtons[i];
            if (!button || !button->activeInHierarchy()) continue;
            if (std::find(pressed_.begin(), pressed_.end(), button.get()) != pressed_.end())
                continue;
            if (!BoosterWanted(static_cast<int>(i))) continue;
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

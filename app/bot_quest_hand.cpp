#include "app/bot_quest_hand.hpp"

#include "app/bot_touch.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "game/progression/quest.hpp"
#include "game/progression/quest_button_panel.hpp"
#include "game/progression/quest_system.hpp"

namespace cafe::app {

using namespace engine;

namespace {

constexpr int kSettleFrames = kTouchSettleFrames;
constexpr int kMostTaps = kMostTapsAVisit;
// After a visit that claimed nothing the window is left alone this long (frames).
constexpr int kRestFrames = 30 * 60;

bool Shows(const Button* b) { return Pressable(b); }

// The reward button of a quest still in the window, when it shows.
Button* RewardButton(const Ref<Quest>& quest) {
    if (!quest || !quest->panel) return nullptr;
    Button* b = quest->panel->getRewardButton.get();
    return Shows(b) ? b : nullptr;
}

}  // namespace

void BotQuestHand::Find(Scene& scene) {
    for (QuestSystem* w : scene.FindObjectsOfType<QuestSystem>(true)) {
        Button* open = ButtonCalling(scene, *w, "ShowWindow");
        if (!open) continue;
        window_ = w;
        open_ = open;
        close_ = ButtonCalling(scene, *w, "HideWindow");
        return;
    }
}

bool BotQuestHand::found() const { return window_ && open_; }

bool BotQuestHand::Play() {
    if (down_) {
        Input::EndTouch();
        down_ = false;
        wait_ = kSettleFrames;
        return true;
    }
    if (wait_ > 0) {
        --wait_;
        return true;
    }
    if (restFor_ > 0) --restFor_;
    if (!window_ || !open_) return false;
    if (tapped_) {
        // A reward button that went away (a one-time quest) or no longer shows (the target
        // grew past the count) took its reward.
        if (!Shows(tapped_.get())) ++claimed_;
        tapped_ = nullptr;
    }
    if (window_->gameObject().activeInHierarchy()) {
        // A window the hand could not close is left to the player.
        if (gaveUp_) return false;
        if (taps_ < kMostTaps)
            for (const Ref<Quest>& quest : window_->activeQuests)
                if (Button* reward = RewardButton(quest); reward && Tap(*reward)) {
                    tapped_ = reward;
                    return true;
                }
        // Every reward that shows is taken: close, and let the window be for a while.
        restFor_ = kRestFrames;
        if (taps_ < kMostTaps && Shows(close_.get()) && Tap(*close_)) return true;
        gaveUp_ = true;
        return false;
    }
    gaveUp_ = false;
    taps_ = 0;
    if (restFor_ > 0 || !window_->AnyRewardWaiting() || !Shows(open_.get())) return false;
    return Tap(*open_);
}

bool BotQuestHand::Tap(Button& button) {
    if (!TouchButton(button)) return false;
    down_ = true;
    ++taps_;
    return true;
}

}  // namespace cafe::app

/*
 * Sets how the local mediation answers rewarded videos and counts what came of them. AdFigures
 * subscribes to the ad service in Begin, counts as its events fire, and in Fill drops the
 * subscriptions before it reads the scene's boosters and the local analytics log. The callbacks
 * capture the object itself, so the destructor unsubscribes as well.
 */
#include "app/sim_ads.hpp"

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/services/local_ads.hpp"
#include "engine/services/local_analytics.hpp"
#include "engine/services/services.hpp"
#include "game/progression/bonus_trigger.hpp"
#include "game/progression/booster_controller.hpp"

namespace cafe::app {

using namespace engine;

std::string AdsOptionProblem(const std::string& text) {
    if (ParseAdAnswer(text.empty() ? "watch" : text)) return "";
    return fmt::format("--ads is watch, close, fail or none, not '{}'", text);
}

std::string ApplyAdsOption(const std::string& text) {
    const std::optional<AdAnswer> answer = ParseAdAnswer(text.empty() ? "watch" : text);
    if (!answer) return AdsOptionProblem(text);
    // The cast fails for another mediation. An empty text then passes, as nothing was asked for,
    // while an explicit "watch" is refused.
    auto* local = dynamic_cast<LocalAds*>(&Services::Ads());
    if (!local) {
        if (text.empty()) return "";
        return fmt::format(
            "--ads answers for the local ad mediation, and the services name '{}' (CAFE_ADS)",
            Services::Settings().ads);
    }
    local->SetAnswer(*answer);
    return "";
}

AdFigures::~AdFigures() { Unsubscribe(); }

void AdFigures::Begin(Engine&) {
    Unsubscribe();
    AdService& ads = Services::Ads();
    openedId_ = ads.rewardedVideoOpened.Subscribe([this] {
        ++shown_;
        open_ = true;
    });
    failedId_ = ads.rewardedVideoShowFailed.Subscribe([this](const AdError&) {
        // A video that fails while it plays was counted when it opened.
        if (!open_) ++shown_;
        open_ = false;
    });
    rewardedId_ = ads.rewardedVideoRewarded.Subscribe([this](const AdPlacement&) { ++rewarded_; });
    closedId_ = ads.rewardedVideoClosed.Subscribe([this] { open_ = false; });
    client_ = &ads;
    // The counter is shared and keeps running, so Fill subtracts this start value: 3 now and 5 at
    // the end give 2 bonuses.
    bonusesAtBegin_ = BonusTrigger::taken;
}

void AdFigures::Unsubscribe() {
    AdService* client = client_;
    // Cleared first, so the destructor's call after Fill finds nothing left to do.
    client_ = nullptr;
    // A client replaced since took the subscriptions with it.
    if (!client || client != &Services::Ads()) return;
    AdService& ads = *client;
    ads.rewardedVideoOpened.Unsubscribe(openedId_);
    ads.rewardedVideoShowFailed.Unsubscribe(failedId_);
    ads.rewardedVideoRewarded.Unsubscribe(rewardedId_);
    ads.rewardedVideoClosed.Unsubscribe(closedId_);
}

void AdFigures::Fill(Engine& engine, SimFigures& figures) {
    Unsubscribe();
    figures.adsShown = shown_;
    figures.adsRewarded = rewarded_;
    long long boosters = 0;
    for (const BoosterController* b : engine.scene().FindObjectsOfType<BoosterController>(true))
        boosters += b->boostersTaken;
    figures.boostersTaken = boosters;
    figures.bonusesTaken = BonusTrigger::taken - bonusesAtBegin_;
    if (const auto* log = dynamic_cast<const LocalEventAnalytics*>(&Services::EventAnalytics())) {
        // Events named a, a, b give a 2 and b 1; other kinds are skipped. A local client that sent
        // none yields an empty map, not an empty figure.
        std::map<std::string, long long> counts;
        for (const AnalyticsEvent& e : log->Sent())
            if (e.kind == "event") ++counts[e.name];
        figures.analytics = std::move(counts);
    }
}

}  // namespace cafe::app

/*
 * Simulates ad mediation as a small state machine driven by Update. Calls such as
 * ShowRewardedVideo and Finish change the state at once but only queue what subscribers should
 * hear. Update first advances the playing video and the loading banners, which may queue more, and
 * then raises the queued events in order. Init has to come first: until then shows fail and banner
 * requests are dropped.
 */
#include "engine/services/local_ads.hpp"

#include <fmt/ranges.h>

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

const char* AdUnitName(AdUnit unit) {
    return unit == AdUnit::RewardedVideo ? "rewarded_video" : "banner";
}

const char* AdAnswerName(AdAnswer answer) {
    switch (answer) {
        case AdAnswer::Watch:
            return "watch";
        case AdAnswer::Close:
            return "close";
        case AdAnswer::Fail:
            return "fail";
        case AdAnswer::None:
            return "none";
    }
    return "?";
}

std::optional<AdAnswer> ParseAdAnswer(std::string_view text) {
    // Compares with the names AdAnswerName gives, so the two cannot drift apart. The match is
    // exact: "Watch" with a capital gives nothing.
    for (AdAnswer a : {AdAnswer::Watch, AdAnswer::Close, AdAnswer::Fail, AdAnswer::None})
        if (text == AdAnswerName(a)) return a;
    return std::nullopt;
}

// Negative durations become 0. A video of 0 seconds still opens, then ends in the next Update,
// which delivers Opened, the impression and the ending together.
LocalAds::LocalAds(const ServiceSettings& s)
    : network_(s.adNetworkName),
      rewardName_(s.adRewardName),
      rewardAmount_(s.adRewardAmount),
      revenue_(s.adImpressionRevenue),
      videoSeconds_(std::max(0.0, s.adVideoSeconds)),
      bannerSeconds_(std::max(0.0, s.bannerLoadSeconds)),
      available_(s.adsAvailable) {}

void LocalAds::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
    // A later Init can add units, and ones already listed are skipped, but the start events below
    // are queued only by the first call.
    for (AdUnit u : units)
        if (std::find(units_.begin(), units_.end(), u) == units_.end()) units_.push_back(u);
    if (initialised_) return;
    // The simulation needs no key; a real client would refuse to start without one.
    Log::Info("ads: local mediation started {}",
              appKey.empty() ? "without an application key" : "with an application key");
    initialised_ = true;
    Queue({Kind::Initialized});
    // Queued after Initialized so that handlers hear of the start first. When no video is loaded
    // nothing is announced, and a later SetAvailable reports the change.
    if (available_) Queue({.kind = Kind::Availability, .available = true});
}

void LocalAds::ValidateIntegration() {
    std::vector<std::string> names;
    for (AdUnit u : units_) names.emplace_back(AdUnitName(u));
    Log::Info("ads: local mediation, {}, units: {}",
              initialised_ ? "initialised" : "not initialised",
              names.empty() ? std::string("none") : fmt::format("{}", fmt::join(names, ", ")));
}

// A playing video makes this false without an availability event; `available_` itself does not
// change during a show.
bool LocalAds::IsRewardedVideoAvailable() { return initialised_ && available_ && !playing_; }

void LocalAds::ShowRewardedVideo(const std::string& placement) {
    // The order of the checks decides which code is reported: a second show during a video gives
    // kAlreadyShowing even if the video has since been unloaded. The forced failure comes last, so
    // it applies only to a show that would otherwise have opened.
    if (!initialised_) return Fail(kNotInitialised, "the mediation is not initialised");
    if (playing_) return Fail(kAlreadyShowing, "a rewarded video is already showing");
    if (!available_) return Fail(kNoVideo, "no rewarded video is loaded");
    if (answer_ == AdAnswer::Fail)
        return Fail(kFailedOnRequest, "the rewarded video '" + placement + "' could not be shown");
    playing_ = true;
    placement_ = placement;
    played_ = 0;
    ++shown_;
    Log::Info("ads: rewarded video '{}' opened for {} real seconds", placement, videoSeconds_);
    // Opened goes in before the impression, so handlers see them in that order in the next Update.
    Queue({Kind::Opened});
    Impression(AdUnitName(AdUnit::RewardedVideo), placement);
}

void LocalAds::LoadBanner(BannerSize, BannerPosition, const std::string& placement) {
    if (!initialised_) {
        Log::Line("ads: a banner was asked for before the mediation was initialised");
        return;
    }
    // Each request has its own countdown, so several banners can load side by side.
    bannersLoading_.emplace_back(bannerSeconds_, placement);
}

void LocalAds::OnApplicationPause(bool paused) {
    // Only the flag is kept; Update advances videos and banners whatever its value.
    paused_ = paused;
    Log::Info("ads: application {}", paused ? "paused" : "resumed");
}

void LocalAds::SetAvailable(bool available) {
    if (available_ == available) return;
    available_ = available;
    // Before Init the change is only stored, because Init announces the availability it finds.
    if (initialised_) Queue({.kind = Kind::Availability, .available = available});
}

void LocalAds::SetAnswer(AdAnswer answer) {
    answer_ = answer;
    // A video already playing goes on, but Update reads the new answer, so switching to Close can
    // still end it early.
    SetAvailable(answer != AdAnswer::None);
}

void LocalAds::Finish(AdOutcome outcome, int errorCode) {
    if (!playing_) {
        Log::Line("ads: no rewarded video is playing to finish");
        return;
    }
    // Cleared before the events are delivered, so a handler of Closed can start the next show if a
    // video is loaded.
    playing_ = false;
    switch (outcome) {
        case AdOutcome::Reward:
            // The reward is queued before Closed, so it has arrived by the time the game hears of
            // the closing. `placement_` is copied into the event, as another show may overwrite
            // it.
            Queue({.kind = Kind::Rewarded, .placement = {placement_, rewardName_, rewardAmount_}});
            Queue({Kind::Closed});
            break;
        case AdOutcome::Close:
            Queue({Kind::Closed});
            break;
        case AdOutcome::Fail:
            // A failure raises ShowFailed alone, with no Closed after it.
            Fail(errorCode, "the rewarded video failed while showing");
            break;
    }
}

void LocalAds::Fail(int code, std::string description) {
    Log::Info("ads: rewarded video show failed ({}: {})", code, description);
    Queue({.kind = Kind::ShowFailed, .error = {code, std::move(description)}});
}

void LocalAds::Impression(const char* unit, const std::string& placement) {
    Queue({.kind = Kind::Impression, .impression = {unit, network_, placement, revenue_}});
}

void LocalAds::Update(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    if (playing_) {
        played_ += realSeconds;
        // Close is tested first, so it wins even when one long step passes the end: with a 30
        // second video and a step of 40, Close ends it without a reward, while Watch rewards it.
        // In small steps Close ends it at 15 seconds.
        if (answer_ == AdAnswer::Close && played_ >= videoSeconds_ * 0.5)
            Finish(AdOutcome::Close);
        else if (played_ >= videoSeconds_)
            Finish(AdOutcome::Reward);
    }
    for (auto it = bannersLoading_.begin(); it != bannersLoading_.end();) {
        // With 2 seconds left and steps of 0.5, the banner loads in the fourth Update. One with no
        // load time loads in the first.
        it->first -= realSeconds;
        if (it->first > 0) {
            ++it;
            continue;
        }
        ++banners_;
        Queue({Kind::BannerLoaded});
        Impression(AdUnitName(AdUnit::Banner), it->second);
        // erase returns the next entry, so the loop moves on here without an increment.
        it = bannersLoading_.erase(it);
    }
    // Handlers may ask for more (another show); that waits for the next Update.
    std::vector<Event> due;
    // The swap also keeps handlers from growing the vector being walked, which could invalidate
    // the loop's iterators.
    due.swap(queue_);
    for (const Event& e : due) Deliver(e);
}

void LocalAds::Deliver(const Event& e) {
    // Each kind passes on only the payload its Queue call filled in; the other members of the
    // event hold defaults.
    switch (e.kind) {
        case Kind::Initialized:
            initialized.Raise();
            break;
        case Kind::Opened:
            rewardedVideoOpened.Raise();
            break;
        case Kind::Closed:
            rewardedVideoClosed.Raise();
            break;
        case Kind::Rewarded:
            rewardedVideoRewarded.Raise(e.placement);
            break;
        case Kind::ShowFailed:
            rewardedVideoShowFailed.Raise(e.error);
            break;
        case Kind::Availability:
            rewardedVideoAvailabilityChanged.Raise(e.available);
            break;
        case Kind::BannerLoaded:
            bannerLoaded.Raise();
            break;
        case Kind::Impression:
            impressionData.Raise(e.impression);
            break;
    }
}

}  // namespace engine

/*
 * Shows rewarded videos and a bottom banner through the ad client that Services hands out.
 * ShowRewarded freezes time and asks for the video; from then on the client's events drive the
 * rest, the rewarded one paying the stored reward and the rewarded, failed and closed ones each
 * letting time run again. The reward and its placement are static, while the event subscriptions
 * belong to the one instance that became `listener` in Start, and no video is shown without it.
 * Banners take their own path: the initialised event asks for one, and loads are counted and
 * reported, at once and then periodically.
 */
#include "game/services/ad_manager.hpp"

#include <algorithm>

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/services/services.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/services/no_internet_indicator.hpp"

namespace cafe {

using namespace engine;

// The stored reward outlives the AdManager and the scene it was set in, so what it captures must
// still be valid, or be checked by the function itself, when a later video pays it.
AdManager::Callback AdManager::rewardFunction;
std::string AdManager::rewardPlacement;
const char* const AdManager::bannerPlacement = "ad_banner";

namespace {
// The AdManager that takes the mediation's events: one only, or a reward would be paid twice.
AdManager* listener = nullptr;
// A shown video froze the game and its end has not been reported yet.
bool showing = false;

// Sets the time scale and `showing` together, so that OnDestroy can tell a video's freeze from a
// Pause().
void Freeze(bool on) {
    Time::set_timeScale(on ? 0.0f : 1.0f);
    showing = on;
}
}  // namespace

// ---- the callers' side --------------------------------------------------------------------

bool AdManager::RewardedReady() { return Services::Ads().IsRewardedVideoAvailable(); }

bool AdManager::Listening() { return listener != nullptr; }

// Both tests come before the freeze, so a refusal leaves the time scale as it was. True means only
// that the video was asked for; the reward follows through the events, if at all.
bool AdManager::ShowRewarded(const std::string& placement) {
    if (!RewardedReady()) {
        if (NoInternetIndicator::Instance)
            NoInternetIndicator::Instance->NoInternet();
        else
            Log::Info("AdManager: no rewarded video for '{}', and no notice to say so", placement);
        return false;
    }
    if (!listener) {
        // The video's end would reach no one and the game would stay frozen.
        Log::Info("AdManager: no AdManager takes the mediation's events; '{}' is not shown",
                  placement);
        return false;
    }
    Log::Line("_Here goes rewarded");
    // Frozen before the request: were the client to report the end from within the call, a freeze
    // made afterwards would never be lifted.
    Freeze(true);
    Services::Ads().ShowRewardedVideo(placement);
    return true;
}

bool AdManager::ShowRewarded(Callback function, const std::string& placement) {
    // The other overload repeats both tests and gives the notice or the log line. Nothing is
    // stored on this path, so an earlier reward stays in place.
    if (!RewardedReady() || !listener) return ShowRewarded(placement);
    Log::Line("_Here goes rewarded");
    // Stored before the request, since the opened event already reports rewardPlacement.
    SetRewardFunction(std::move(function), placement);
    Freeze(true);
    Services::Ads().ShowRewardedVideo(placement);
    return true;
}

void AdManager::SetRewardFunction(Callback function, const std::string& placement) {
    rewardFunction = std::move(function);
    rewardPlacement = placement;
}

// Leaves `showing` alone, so a pause made here is not taken for a video's freeze.
void AdManager::Pause() { Time::set_timeScale(0); }
void AdManager::Unpause() { Time::set_timeScale(1); }

// ---- the mediation's side -----------------------------------------------------------------

void AdManager::Awake() {
    YOUR_APP_KEY = YOUR_APP_KEY_ANDROID;
    // A scene without its own key takes the one of the services' settings.
    if (YOUR_APP_KEY.empty()) YOUR_APP_KEY = Services::Settings().adAppKey;
    AdService& ads = Services::Ads();
    ads.Init(YOUR_APP_KEY, {AdUnit::RewardedVideo, AdUnit::Banner});
    ads.Init(YOUR_APP_KEY, {AdUnit::RewardedVideo});
    ads.Init(YOUR_APP_KEY, {AdUnit::Banner});
    // Remembered so that Start and Unsubscribe can tell whether the ids still belong to the client
    // in use.
    client_ = &ads;
    Ref<AdManager> self(this);
    initializedId_ = ads.initialized.Subscribe([self] {
        if (self) self->OnInitialized();
    });
}

void AdManager::Start() {
    // The first AdManager to get here keeps the events until it is destroyed. A later one leaves
    // with listening_ still false, and does not take over afterwards.
    if (listener && listener != this) {
        Log::Info("AdManager '{}': another AdManager takes the mediation's events",
                  gameObject().name);
        return;
    }
    AdService& ads = Services::Ads();
    if (client_ != &ads) {
        // The client was replaced since creation: this one's events are the ones that come.
        Unsubscribe();
        client_ = &ads;
    }
    Ref<AdManager> self(this);
    openedId_ = ads.rewardedVideoOpened.Subscribe([self] {
        if (self) self->OnRewardedVideoOpened();
    });
    closedId_ = ads.rewardedVideoClosed.Subscribe([self] {
        if (self) self->OnRewardedVideoClosed();
    });
    rewardedId_ = ads.rewardedVideoRewarded.Subscribe([self](const AdPlacement& p) {
        if (self) self->OnRewardedVideoRewarded(p);
    });
    failedId_ = ads.rewardedVideoShowFailed.Subscribe([self](const AdError& e) {
        if (self) self->OnRewardedVideoShowFailed(e);
    });
    availabilityId_ = ads.rewardedVideoAvailabilityChanged.Subscribe([self](bool available) {
        if (self) self->OnRewardedVideoAvailabilityChanged(available);
    });
    bannerId_ = ads.bannerLoaded.Subscribe([self] {
        if (self) self->OnBannerLoaded();
    });
    // Set once the six subscriptions exist: ShowRewarded takes `listener` as proof that a video's
    // end will be heard, and Unsubscribe takes listening_ as proof that the six ids were given
    // out.
    listener = this;
    listening_ = true;
}

void AdManager::Unsubscribe() {
    // Only from the client still in use: a replaced one took its subscriptions with it.
    if (!client_ || client_ != &Services::Ads()) return;
    client_->initialized.Unsubscribe(initializedId_);
    if (!listening_) return;
    client_->rewardedVideoOpened.Unsubscribe(openedId_);
    client_->rewardedVideoClosed.Unsubscribe(closedId_);
    client_->rewardedVideoRewarded.Unsubscribe(rewardedId_);
    client_->rewardedVideoShowFailed.Unsubscribe(failedId_);
    client_->rewardedVideoAvailabilityChanged.Unsubscribe(availabilityId_);
    client_->bannerLoaded.Unsubscribe(bannerId_);
}

void AdManager::OnDestroy() {
    Unsubscribe();
    client_ = nullptr;
    // The end of an AdManager that was turned away in Start must not disturb the listener or a
    // video's freeze.
    if (listener != this) return;
    listener = nullptr;
    // No one is left to hear the video end: the game must not stay frozen.
    if (showing) Freeze(false);
}

void AdManager::OnApplicationPause(bool paused) { Services::Ads().OnApplicationPause(paused); }

void AdManager::OnInitialized() {
    Services::Ads().ValidateIntegration();
    Log::Line("_Ad mediation initialised");
    Services::Ads().LoadBanner(BannerSize::Smart, BannerPosition::Bottom, bannerPlacement);
    Log::Line("_Banner now is loading...");
}

// Counts first, so a first load reports 1. BannerCycle zeroes the count when it begins, which
// keeps this load out of its next report.
void AdManager::OnBannerLoaded() {
    ++bannerBuffer;
    Log::Line("_Here goes banner");
    AnalyticsManager::SendBannerAdEvent(bannerPlacement, {bannerBuffer});
    StartRoutine(BannerCycle());
}

// Reports a count of 0 as well. The period is read again on each pass, so a changed value holds
// from the next wait; 0 or less waits one second.
Routine AdManager::BannerCycle() {
    for (;;) {
        bannerBuffer = 0;
        // A period under a second would report every frame.
        co_await Wait::Seconds(static_cast<float>(std::max(1, secondsBetweenBannerSender)));
        AnalyticsManager::SendBannerAdEvent(bannerPlacement, {bannerBuffer});
        Log::Line("_Sending banner data...");
    }
}

void AdManager::OnRewardedVideoOpened() {
    Log::Line("_Rewarded ad opened ");
    AnalyticsManager::SendAdEvent(AdType::RewardedVideo, AdAction::Show, rewardPlacement);
}

void AdManager::OnRewardedVideoRewarded(const AdPlacement& placement) {
    Log::Line("_Rewarded ad complete! " + placement.name);
    AnalyticsManager::SendAdEvent(AdType::RewardedVideo, AdAction::RewardReceived, rewardPlacement);
    // Time runs again before the reward is called, so that the reward does not start its work in a
    // frozen game.
    Freeze(false);
    // A copy: the reward may store the next one.
    const Callback reward = rewardFunction;
    if (reward)
        reward();
    else
        Log::Line("_Rewarded ad complete, but no reward is set");
}

void AdManager::OnRewardedVideoShowFailed(const AdError& error) {
    Log::Line("_Rewarded show failed! " + error.description);
    AnalyticsManager::SendAdEvent(AdType::RewardedVideo, AdAction::FailedShow, rewardPlacement,
                                  std::to_string(error.code));
    // Restarts time without waiting for a closed event. The stored reward is not called.
    Freeze(false);
}

void AdManager::OnRewardedVideoClosed() {
    Log::Line("_Rewarded ad closed ");
    Freeze(false);
}

// Nothing to keep: RewardedReady asks the client afresh at each call.
void AdManager::OnRewardedVideoAvailabilityChanged(bool) {}

CAFE_REGISTER(AdManager) {
    type.Base<Behaviour>()
        .Field("YOUR_APP_KEY_ANDROID", &AdManager::YOUR_APP_KEY_ANDROID)
        .Field("YOUR_APP_KEY_IOS", &AdManager::YOUR_APP_KEY_IOS)
        .Field("YOUR_APP_KEY", &AdManager::YOUR_APP_KEY)
        .Field("secondsBetweenBannerSender", &AdManager::secondsBetweenBannerSender)
        .Field("bannerBuffer", &AdManager::bannerBuffer)
        .Property<bool>("listening", [](AdManager&) { return AdManager::Listening(); })
        .Property<std::string>("rewardPlacement",
                               [](AdManager&) { return AdManager::rewardPlacement; });
}

}  // namespace cafe

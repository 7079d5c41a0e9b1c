#pragma once
// AdManager: the cafe's link to the ad mediation. A caller (the worker panel's advert button,
// a booster, a skin) asks for a rewarded video with a placement and a reward; the game is
// frozen (time scale 0) while the video plays, and the reward is paid only when the mediation
// reports the video as rewarded; a video closed early or failing pays nothing. With no video
// available the no-internet notice plays and the caller gets false. It also keeps a banner at
// the bottom of the screen. Every happening of a rewarded video, and the banners shown, are
// reported through AnalyticsManager.
#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class AdService;
struct AdError;
struct AdPlacement;
}  // namespace engine

namespace cafe {

class AdManager : public engine::Behaviour {
  public:
    using Callback = std::function<void()>;

    std::string YOUR_APP_KEY_ANDROID;      // the mediation's application key (scene value)
    std::string YOUR_APP_KEY_IOS;          // scene value, not read
    std::string YOUR_APP_KEY;              // the key in use, set on creation
    int secondsBetweenBannerSender = 300;  // seconds between two banner reports
    int bannerBuffer = 0;                  // banners loaded since the last report

    // What the next rewarded video pays, and the placement its reports name; the last
    // SetRewardFunction wins and nothing clears them.
    static Callback rewardFunction;
    static std::string rewardPlacement;
    static const char* const bannerPlacement;

    // Shows a rewarded video paying whatever reward was stored last. False, with the
    // no-internet notice, when no video is available.
    static bool ShowRewarded(const std::string& placement);
    // The same, storing `function` and `placement` first (only when a video is available).
    static bool ShowRewarded(Callback function, const std::string& placement);
    static void SetRewardFunction(Callback function, const std::string& placement);
    // A rewarded video can be shown now.
    static bool RewardedReady();
    static void Pause();
    static void Unpause();
    // An AdManager takes the mediation's events (without one a video's end would reach no one).
    static bool Listening();

    // Starts the mediation with the key.
    void Awake() override;
    // Takes the rewarded videos' events.
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void OnInitialized();
    void OnRewardedVideoOpened();
    void OnRewardedVideoClosed();
    void OnRewardedVideoRewarded(const engine::AdPlacement& placement);
    void OnRewardedVideoShowFailed(const engine::AdError& error);
    void OnRewardedVideoAvailabilityChanged(bool available);
    void OnBannerLoaded();
    // Without end: reports the banners loaded every secondsBetweenBannerSender (scaled)
    // seconds. Every banner load starts one more.
    engine::Routine BannerCycle();

  private:
    void Unsubscribe();
    // The client subscribed to, and the subscriptions: the client may be replaced meanwhile.
    engine::AdService* client_ = nullptr;
    int initializedId_ = 0;
    int openedId_ = 0;
    int closedId_ = 0;
    int rewardedId_ = 0;
    int failedId_ = 0;
    int availabilityId_ = 0;
    int bannerId_ = 0;
    bool listening_ = false;
};

}  // namespace cafe

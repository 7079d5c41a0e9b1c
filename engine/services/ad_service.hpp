#pragma once
// The ad-mediation client the game's ad manager talks to: rewarded videos shown by
// placement, a bottom banner, and the events the mediation reports back. LocalAds simulates
// one; a real client implements the same interface and is chosen by a setting.
#include <string>
#include <vector>

#include "engine/services/signal.hpp"

namespace engine {

enum class AdUnit { RewardedVideo, Banner };
enum class BannerSize { Smart, Standard, Large, Rectangle };
enum class BannerPosition { Bottom, Top };

const char* AdUnitName(AdUnit unit);

// What a completed rewarded video pays, as the mediation reports it.
struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

struct AdError {
    int code = 0;
    std::string description;
};

// Revenue of one shown advert, for the first analytics client.
struct ImpressionData {
    std::string adUnit;  // "rewarded_video", "banner"
    std::string adNetwork;
    std::string placement;
    double revenue = 0;
};

class AdService {
  public:
    virtual ~AdService() = default;

    // Starts the service for `units`; may be called again to add units. `initialized` is
    // raised once, after the first call.
    virtual void Init(const std::string& appKey, const std::vector<AdUnit>& units) = 0;
    // A diagnostic of the client's set-up, to the log.
    virtual void ValidateIntegration() = 0;
    virtual bool IsRewardedVideoAvailable() = 0;
    // Opens a rewarded video; the outcome arrives as events.
    virtual void ShowRewardedVideo(const std::string& placement) = 0;
    virtual void LoadBanner(BannerSize size, BannerPosition position,
                            const std::string& placement) = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    // The mediation's short name, sent with the analytics of every ad event.
    virtual std::string NetworkName() const = 0;
    // Raises what happened since the last call. Events are raised only from here, on the
    // game's thread between frames, never from inside the calls above.
    virtual void Update(double realSeconds) = 0;

    // Subscribers outlive scenes: a behaviour unsubscribes when it is destroyed.
    Signal<> initialized;
    Signal<> rewardedVideoOpened;
    Signal<> rewardedVideoClosed;
    Signal<const AdPlacement&> rewardedVideoRewarded;
    Signal<const AdError&> rewardedVideoShowFailed;
    Signal<bool> rewardedVideoAvailabilityChanged;
    Signal<> bannerLoaded;
    Signal<const ImpressionData&> impressionData;
};

}  // namespace engine

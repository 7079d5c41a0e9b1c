#pragma once
// The ad mediation simulated on the machine: a rewarded video that is loaded or not, and
// that once shown opens, plays for a set number of real seconds (the game is frozen
// meanwhile, so game time would never get there) and then rewards and closes. Scripts and
// tests can also end it early: closed without reward, or failed. How it answers every show
// can be set as a whole (`cafe sim --ads`): watched to the reward, closed early, failing, or
// never loaded.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/ad_service.hpp"
#include "engine/services/service_settings.hpp"

namespace engine {

enum class AdOutcome { Reward, Close, Fail };

// How every rewarded video is answered: Watch plays it to its reward; Close has the viewer
// close it halfway (no reward); Fail has every show fail at once; None never has a video
// loaded, so no show is ever offered.
enum class AdAnswer { Watch, Close, Fail, None };
const char* AdAnswerName(AdAnswer answer);
// "watch", "close", "fail" or "none"; nothing for any other text.
std::optional<AdAnswer> ParseAdAnswer(std::string_view text);

class LocalAds : public AdService {
  public:
    // Error codes of show failures.
    static constexpr int kNotInitialised = 1;
    static constexpr int kNoVideo = 2;
    static constexpr int kAlreadyShowing = 3;
    static constexpr int kFailedOnRequest = 4;

    explicit LocalAds(const ServiceSettings& settings = {});

    void Init(const std::string& appKey, const std::vector<AdUnit>& units) override;
    void ValidateIntegration() override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo(const std::string& placement) override;
    void LoadBanner(BannerSize size, BannerPosition position,
                    const std::string& placement) override;
    void OnApplicationPause(bool paused) override;
    std::string NetworkName() const override { return network_; }
    void Update(double realSeconds) override;

    // Whether a video is loaded; a change is reported as an availability change.
    void SetAvailable(bool available);
    void SetVideoSeconds(double seconds) { videoSeconds_ = seconds < 0 ? 0 : seconds; }
    // From now on every show is answered so; None also unloads the video (and Watch, Close
    // and Fail load it).
    void SetAnswer(AdAnswer answer);
    AdAnswer answer() const { return answer_; }
    // Ends the video now (its events arrive with the next Update); nothing when none plays.
    void Finish(AdOutcome outcome, int errorCode = kFailedOnRequest);

    bool initialised() const { return initialised_; }
    bool available() const { return available_; }
    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    const std::string& playingPlacement() const { return placement_; }
    double playedSeconds() const { return played_; }
    double videoSeconds() const { return videoSeconds_; }
    int videosShown() const { return shown_; }
    int bannersLoaded() const { return banners_; }
    const std::vector<AdUnit>& units() const { return units_; }

  private:
    enum class Kind {
        Initialized,
        Opened,
        Closed,
        Rewarded,
        ShowFailed,
        Availability,
        BannerLoaded,
        Impression
    };
    struct Event {
        Kind kind;
        AdPlacement placement{};
        AdError error{};
        bool available = false;
        ImpressionData impression{};
    };
    void Queue(Event e) { queue_.push_back(std::move(e)); }
    void Fail(int code, std::string description);
    void Impression(const char* unit, const std::string& placement);
    void Deliver(const Event& e);

    std::string network_;
    std::string rewardName_;
    int rewardAmount_;
    double revenue_;
    double videoSeconds_;
    double bannerSeconds_;
    bool available_;
    AdAnswer answer_ = AdAnswer::Watch;

    bool initialised_ = false;
    bool paused_ = false;
    std::vector<AdUnit> units_;
    bool playing_ = false;
    std::string placement_;
    double played_ = 0;
    int shown_ = 0;
    std::vector<std::pair<double, std::string>> bannersLoading_;  // seconds left, placement
    int banners_ = 0;
    std::vector<Event> queue_;
};

}  // namespace engine

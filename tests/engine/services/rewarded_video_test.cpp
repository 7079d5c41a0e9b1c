// The simulated rewarded video: what the ad manager hears, and when, for each way a video
// can go; and that it runs on real time while the game is frozen.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/services/local_ads.hpp"
#include "engine/services/services.hpp"

using namespace engine;

namespace {

// Writes each event as "what@real seconds" in the order they are raised.
class Recorder {
  public:
    // The handlers capture `this`, so a recorder must stay where it is for as long as `ads` can
    // raise events. Events raised before it is built are missed, and the flow test uses that to
    // keep start-up events out of its lists.
    explicit Recorder(AdService& ads) {
        ads.rewardedVideoOpened.Subscribe([this] { Note("opened"); });
        ads.rewardedVideoClosed.Subscribe([this] { Note("closed"); });
        // The reward's name and amount come from the placement handed to the event, so "rewarded p
        // rewardx1@5" checks the payload as well as the moment.
        ads.rewardedVideoRewarded.Subscribe([this](const AdPlacement& p) {
            Note(fmt::format("rewarded {} {}x{}", p.name, p.rewardName, p.rewardAmount));
        });
        ads.rewardedVideoShowFailed.Subscribe(
            [this](const AdError& e) { Note(fmt::format("failed {}", e.code)); });
        ads.rewardedVideoAvailabilityChanged.Subscribe(
            [this](bool a) { Note(a ? "available" : "unavailable"); });
        ads.initialized.Subscribe([this] { Note("initialized"); });
        ads.bannerLoaded.Subscribe([this] { Note("banner"); });
    }
    // The time is printed in its shortest form, so 5.0 reads "5" and 2.5 reads "2.5". The steps of
    // a flow must therefore add up to a number that prints cleanly.
    void Note(const std::string& what) { events.push_back(fmt::format("{}@{}", what, now)); }
    // Moved by hand by the tests, not by the service. It has to be set before the Update it
    // belongs to, since handlers run inside that call and stamp their notes with it.
    double now = 0;
    std::vector<std::string> events;
};

// One plain aggregate serves four operations. The test loop reads just the field that belongs to
// `op`; the others keep their defaults.
struct Step {
    enum Op { Show, Advance, Finish, Available } op;
    std::string placement;
    double seconds = 0;
    AdOutcome outcome = AdOutcome::Reward;
    bool available = true;
};
Step ShowAt(std::string placement) { return {Step::Show, std::move(placement)}; }
// The builders fill Step by position, so reordering its fields would change what these braces
// mean.
Step Advance(double seconds) { return {Step::Advance, {}, seconds}; }
Step End(AdOutcome outcome) { return {Step::Finish, {}, 0, outcome}; }
Step MakeAvailable(bool available) {
    return {Step::Available, {}, 0, AdOutcome::Reward, available};
}

// `answer` comes last and has a default, so a row that wants the ordinary Watch answer can leave
// it out.
struct FlowCase {
    const char* what;
    bool initialised;
    bool available;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    // How the service answers every show (set after initialisation).
    AdAnswer answer = AdAnswer::Watch;
};

// The videos here last 5 seconds. In the first row the time goes 0, 4, 4.99, 5: nothing may be
// paid at 4.99, and reward and close both come at 5. The closing Advance(10) in many rows would
// expose a late or repeated event. The failure codes in the rows are 1 before initialisation, 2
// with no video available, 3 while another plays and 4 when the show itself fails. The Close
// answer acts at half of 5, so 2.4 is still too early and 2.5 ends it.
const FlowCase kFlows[] = {
    {"watched to the end pays after the video's length",
     true,
     true,
     {ShowAt("worker_upgrade"), Advance(0), Advance(4), Advance(0.99), Advance(0.01), Advance(10)},
     {"opened@0", "rewarded worker_upgrade rewardx1@5", "closed@5"}},
    {"closed early pays nothing",
     true,
     true,
     {ShowAt("ad_rewarded_booster_speed"), Advance(0), Advance(2), End(AdOutcome::Close),
      Advance(0), Advance(10)},
     {"opened@0", "closed@2"}},
    {"rewarded early on request",
     true,
     true,
     {ShowAt("ad_rewarded_skin_2"), Advance(1), End(AdOutcome::Reward), Advance(0), Advance(10)},
     {"opened@1", "rewarded ad_rewarded_skin_2 rewardx1@1", "closed@1"}},
    {"failing while showing gives show failed only",
     true,
     true,
     {ShowAt("worker_upgrade"), Advance(1), End(AdOutcome::Fail), Advance(0), Advance(10)},
     {"opened@1", "failed 4@1"}},
    {"unavailable video fails at once",
     true,
     false,
     {ShowAt("worker_upgrade"), Advance(0), Advance(10)},
     {"failed 2@0"}},
    {"a second show while one plays fails and the first goes on",
     true,
     true,
     {ShowAt("a"), Advance(0), Advance(1), ShowAt("b"), Advance(0), Advance(4)},
     {"opened@0", "failed 3@1", "rewarded a rewardx1@5", "closed@5"}},
    {"becoming available is reported once",
     true,
     false,
     {MakeAvailable(true), MakeAvailable(true), Advance(0), ShowAt("p"), Advance(0), Advance(5)},
     {"available@0", "opened@0", "rewarded p rewardx1@5", "closed@5"}},
    {"made unavailable then shown",
     true,
     true,
     {MakeAvailable(false), Advance(0), ShowAt("p"), Advance(0)},
     {"unavailable@0", "failed 2@0"}},
    {"before initialisation nothing shows",
     false,
     true,
     {ShowAt("p"), Advance(0), Advance(10)},
     {"failed 1@0"}},
    {"finishing when nothing plays does nothing",
     true,
     true,
     {End(AdOutcome::Reward), End(AdOutcome::Fail), Advance(0)},
     {}},
    {"answered close: the viewer closes it halfway, unpaid",
     true,
     true,
     {ShowAt("p"), Advance(0), Advance(2.4), Advance(0.1), Advance(10)},
     {"opened@0", "closed@2.5"},
     AdAnswer::Close},
    {"answered fail: every show fails at once",
     true,
     true,
     {ShowAt("p"), Advance(0), Advance(10), ShowAt("q"), Advance(0)},
     {"failed 4@0", "failed 4@10"},
     AdAnswer::Fail},
    {"answered none: the video is unloaded",
     true,
     true,
     {ShowAt("p"), Advance(0), Advance(10)},
     {"unavailable@0", "failed 2@0"},
     AdAnswer::None},
};

TEST(LocalAds, RewardedVideoFlowsRaiseTheirEventsInOrderOnRealTime) {
    for (const FlowCase& c : kFlows) {
        SCOPED_TRACE(c.what);
        ServiceSettings settings;
        settings.adVideoSeconds = 5;
        settings.adsAvailable = c.available;
        LocalAds ads(settings);
        // A row that skips this leaves the service uninitialised, and its show must fail with code
        // 1 even though the settings say a video is available.
        if (c.initialised) ads.Init("key", {AdUnit::RewardedVideo, AdUnit::Banner});
        // Delivers the waiting start-up events before anyone listens. Without this,
        // "initialized@0" and "available@0" would turn up at the head of the initialised rows.
        ads.Update(0);
        Recorder recorder(ads);
        // Set once the recorder listens, because the None answer itself causes an "unavailable"
        // event that its row expects.
        if (c.answer != AdAnswer::Watch) ads.SetAnswer(c.answer);
        for (const Step& step : c.steps) {
            switch (step.op) {
                case Step::Show:
                    ads.ShowRewardedVideo(step.placement);
                    break;
                case Step::Advance:
                    // The clock moves first, so an event raised by this Update carries the time at
                    // the end of the step.
                    recorder.now += step.seconds;
                    ads.Update(step.seconds);
                    break;
                case Step::Finish:
                    ads.Finish(step.outcome);
                    break;
                case Step::Available:
                    ads.SetAvailable(step.available);
                    break;
            }
        }
        // Comparing whole lists checks order, times and the absence of extra events together.
        EXPECT_EQ(recorder.events, c.expected);
        // Each row has to leave no video running, so a new row needs enough time or a Finish to
        // end what it opened.
        EXPECT_FALSE(ads.playing());
    }
}

TEST(LocalAds, AnswersAreNamedAsTheCommandLineWritesThem) {
    // A round trip through both functions: a new answer must be added to the naming and the
    // parsing alike, and to this list.
    for (AdAnswer a : {AdAnswer::Watch, AdAnswer::Close, AdAnswer::Fail, AdAnswer::None})
        EXPECT_EQ(ParseAdAnswer(AdAnswerName(a)), a) << AdAnswerName(a);
    // Matching is exact: a capital letter or a trailing space is refused, and so is "reward",
    // which names an outcome and not an answer.
    for (const char* bad : {"", "Watch", "reward", "watch "})
        EXPECT_FALSE(ParseAdAnswer(bad).has_value()) << "'" << bad << "'";
    LocalAds ads;
    ads.Init("key", {AdUnit::RewardedVideo});
    // Availability changes within the call, with no Update between; just the event about it waits.
    ads.SetAnswer(AdAnswer::None);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.SetAnswer(AdAnswer::Watch);
    EXPECT_TRUE(ads.IsRewardedVideoAvailable()) << "watching loads the video again";
}

TEST(LocalAds, AvailabilityFollowsInitialisationTheSettingAndAPlayingVideo) {
    LocalAds ads;
    EXPECT_FALSE(ads.IsRewardedVideoAvailable()) << "not before initialisation";
    ads.Init("key", {AdUnit::RewardedVideo});
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
    // Showing takes the video away at once, before any Update has raised "opened", so a caller
    // asking straight afterwards already hears no.
    ads.ShowRewardedVideo("p");
    EXPECT_FALSE(ads.IsRewardedVideoAvailable()) << "not while one plays";
    ads.Finish(AdOutcome::Close);
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
    ads.SetAvailable(false);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
}

TEST(LocalAds, InitialisedIsRaisedOnceForRepeatedInitCalls) {
    LocalAds ads;
    // Here the recorder listens before Init, so that the start-up events themselves can be
    // counted.
    Recorder recorder(ads);
    ads.Init("key", {AdUnit::RewardedVideo, AdUnit::Banner});
    ads.Init("key", {AdUnit::RewardedVideo});
    ads.Init("key", {AdUnit::Banner});
    EXPECT_TRUE(recorder.events.empty()) << "events wait for Update";
    ads.Update(0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"initialized@0", "available@0"}));
    // Repeated calls add their units without duplicates, in the order first asked for: the second
    // and third calls bring nothing new.
    EXPECT_EQ(ads.units(), (std::vector<AdUnit>{AdUnit::RewardedVideo, AdUnit::Banner}));
}

TEST(LocalAds, BannerLoadsAfterItsDelayWithAnImpression) {
    ServiceSettings settings;
    settings.bannerLoadSeconds = 1;
    settings.adNetworkName = "sim";
    LocalAds ads(settings);
    ads.LoadBanner(BannerSize::Smart, BannerPosition::Bottom, "ad_banner");  // before Init: ignored
    ads.Init("key", {AdUnit::Banner});
    // Clears the start-up events before the recorder subscribes. If the early LoadBanner had been
    // remembered, it would show later as a second banner in the list and in the count.
    ads.Update(0);
    Recorder recorder(ads);
    std::vector<ImpressionData> impressions;
    ads.impressionData.Subscribe([&](const ImpressionData& d) { impressions.push_back(d); });
    ads.LoadBanner(BannerSize::Smart, BannerPosition::Bottom, "ad_banner");
    // Half of the one-second delay has passed, so nothing may be heard yet; the next half second
    // completes it.
    recorder.now = 0.5;
    ads.Update(0.5);
    EXPECT_TRUE(recorder.events.empty());
    recorder.now = 1;
    ads.Update(0.5);
    // `now` stays at 1 on purpose of the check: a banner loaded again during these five seconds
    // would appear as a second "banner@1".
    ads.Update(5);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"banner@1"}));
    // An ASSERT, because the lines below index the first element and must not run on an empty
    // list.
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0].adUnit, "banner");
    EXPECT_EQ(impressions[0].adNetwork, "sim");
    EXPECT_EQ(impressions[0].placement, "ad_banner");
    EXPECT_EQ(ads.bannersLoaded(), 1);
}

// Drives the ads through engine frames instead of direct Update calls. Services is shared by the
// whole process, so the fixture configures it on entry and resets it on exit.
class AttachedAds : public ::testing::Test {
  protected:
    AttachedAds() {
        // A fixed frame turns frame counts into seconds: the 2-second video set below needs about
        // 120 frames.
        engine.SetFixedFrameTime(1.0f / 60.0f);
        ServiceSettings settings;
        settings.adVideoSeconds = 2;
        Services::Configure(settings);
        ads().Init("key", {AdUnit::RewardedVideo});
        // The subscription belongs to the client that Configure has just made, so it has to come
        // after that call.
        ads().rewardedVideoRewarded.Subscribe([this](const AdPlacement&) { ++rewards; });
    }
    // The destructor body runs before the members are destroyed, so the client whose handler
    // writes to `rewards` is replaced while `rewards` still exists.
    ~AttachedAds() override { Services::Reset(); }
    AdService& ads() { return Services::Ads(); }
    Engine engine;
    int rewards = 0;
};

TEST_F(AttachedAds, VideoPlaysOnRealTimeWhileTheGameIsFrozen) {
    Services::AttachTo(engine);
    Time::set_timeScale(0);
    ads().ShowRewardedVideo("ad_rewarded_booster_profit");
    // 60 frames are half of the video. The 70 that follow make 130, about 2.17 seconds, which
    // leaves a margin over 120 for rounding in the frame time.
    engine.RunFrames(60);  // one real second
    EXPECT_EQ(rewards, 0);
    engine.RunFrames(70);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(Time::time(), 0) << "no game time passed";
}

TEST_F(AttachedAds, AttachingAgainDoesNotDriveTheClientsTwice) {
    Services::AttachTo(engine);
    Services::AttachTo(engine);
    ads().ShowRewardedVideo("worker_upgrade");
    // Driven twice per frame, the video would have run 3 of its 2 seconds by now; driven once it
    // stands at 1.5. The next 40 frames carry it past the end.
    engine.RunFrames(90);  // 1.5 real seconds: twice that would have paid
    EXPECT_EQ(rewards, 0);
    engine.RunFrames(40);
    EXPECT_EQ(rewards, 1);
}

}  // namespace

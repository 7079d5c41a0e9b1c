// The rewarded video of the ad manager: the game is frozen (time scale 0) from the show until
// the mediation reports the video's end, and the stored reward is paid only when the video is
// reported rewarded; with no video the notice plays and nothing freezes.
#include "game/services/ad_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/legacy_animation.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/services/local_ads.hpp"
#include "engine/services/local_analytics.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/no_internet_indicator.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Plays rewarded videos and the banner through AdManager on the local services, with a fixed step
// of 1/60 s for a frame. The fixture builds a scene with the manager and the no-internet notice; a
// test then sets whether a video is available, asks for a show and ends the video by hand with
// Finish. Results are read from the global time scale, the counters that the reward callbacks
// raise, and the reports the local analytics keep. The reward function and its placement are
// static and outlive a test, so the constructor clears them.
class Adverts : public ::testing::Test {
  protected:
    // Preferences point at the in-memory store before the services are reset and the scene is
    // built, so later set-up steps that go through Prefs meet this store.
    Adverts() {
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
        Services::AttachTo(engine);
        AdManager::rewardFunction = nullptr;
        AdManager::rewardPlacement.clear();
        Scene& scene = engine.NewScene("adverts");
        scene.Create("Ads").AddComponent<AdManager>();
        GameObject& notice = scene.Create("NoInternet");
        notice.AddComponent<LegacyAnimation>().playAutomatically = false;
        notice.AddComponent<NoInternetIndicator>();
        engine.Frame();
        engine.Frame();
    }
    // The stored reward may hold a lambda that captured a finished test's locals by reference, so
    // it is dropped here. Prefs lets go of the store before that member is destroyed.
    ~Adverts() override {
        AdManager::rewardFunction = nullptr;
        Prefs::Use(nullptr);
    }

    LocalAds& Ads() { return dynamic_cast<LocalAds&>(Services::Ads()); }
    LocalEventAnalytics& Events() {
        return dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics());
    }
    LegacyAnimation& Notice() {
        return *engine.scene().Find("NoInternet")->GetComponent<LegacyAnimation>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }

    // Members are destroyed in reverse order, so the engine and its scene go first while the store
    // still exists.
    MemoryStore store;
    Engine engine;
};

struct VideoCase {
    const char* name;
    bool available;
    AdOutcome outcome;
    bool shown;
    int rewards;
    const char* lastEvent;  // the last rewarded-video report
};

TEST_F(Adverts, TheGameIsFrozenWhileAVideoPlaysAndOnlyARewardedOnePays) {
    const VideoCase cases[] = {
        {"rewarded", true, AdOutcome::Reward, true, 1, "ad_rewarded_complete"},
        {"closed early", true, AdOutcome::Close, true, 0, "ad_rewarded_start"},
        {"failed", true, AdOutcome::Fail, true, 0, "ad_rewarded_fail"},
        {"no video", false, AdOutcome::Reward, false, 0, nullptr},
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ads().SetAvailable(c.available);
        Frames(1);
        Events().ClearSent();
        int rewards = 0;
        EXPECT_EQ(AdManager::ShowRewarded([&] { ++rewards; }, "ad_rewarded_booster_speed"),
                  c.shown);
        if (c.shown) {
            EXPECT_EQ(Time::timeScale(), 0);
            // Thirty frames are half a second at 1/60 s. Frames keep running while the time scale
            // is 0, and neither the freeze nor the reward count may change before Finish.
            Frames(30);
            EXPECT_EQ(Time::timeScale(), 0) << "frozen until the video ends";
            EXPECT_EQ(rewards, 0);
            Ads().Finish(c.outcome);
            Frames(1);
            EXPECT_EQ(AdManager::rewardPlacement, "ad_rewarded_booster_speed");
        } else {
            EXPECT_TRUE(Notice().isPlaying()) << "the no-internet notice";
        }
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(rewards, c.rewards);
        // The rewarded video's reports (the banner reports its own).
        std::vector<AnalyticsEvent> sent;
        for (const AnalyticsEvent& e : Events().Sent())
            if (e.name.rfind("ad_banner", 0) != 0) sent.push_back(e);
        if (!c.lastEvent) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front().name, "ad_rewarded_start");
        // Searches from the back for the latest report with a name. For the video closed early
        // that is still the start report, so closing adds no named report of its own.
        const auto last = std::find_if(sent.rbegin(), sent.rend(),
                                       [](const AnalyticsEvent& e) { return !e.name.empty(); });
        EXPECT_EQ(last->name, c.lastEvent);
        EXPECT_EQ(last->fields.at("params").at("placement"), "ad_rewarded_booster_speed");
        if (c.outcome == AdOutcome::Fail) {
            EXPECT_EQ(last->fields.at("params").value("local_err_code", ""),
                      std::to_string(LocalAds::kFailedOnRequest));
        }
    }
}

TEST_F(Adverts, AShowWithoutItsOwnRewardPaysTheOneStoredLast) {
    int first = 0, second = 0;
    // The second call replaces the first reward, so a show that names just a placement pays
    // bonus_cash once and worker_upgrade not at all.
    AdManager::SetRewardFunction([&] { ++first; }, "worker_upgrade");
    AdManager::SetRewardFunction([&] { ++second; }, "bonus_cash");
    ASSERT_TRUE(AdManager::ShowRewarded("bonus_cash"));
    Ads().Finish(AdOutcome::Reward);
    Frames(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // No video: nothing is stored either.
    Ads().SetAvailable(false);
    Frames(1);
    EXPECT_FALSE(AdManager::ShowRewarded([&] { first += 10; }, "worker_upgrade"));
    EXPECT_EQ(AdManager::rewardPlacement, "bonus_cash");
}

TEST_F(Adverts, WithNoAdManagerToHearTheEndNoVideoIsShownAndNothingFreezes) {
    engine.scene().Destroy(*engine.scene().Find("Ads"));
    Frames(1);
    EXPECT_FALSE(AdManager::Listening());
    int rewards = 0;
    EXPECT_FALSE(AdManager::ShowRewarded([&] { ++rewards; }, "worker_upgrade"));
    EXPECT_FALSE(Ads().playing());
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(Adverts, AnAdManagerGoneWhileItsVideoPlaysLeavesTheGameRunning) {
    ASSERT_TRUE(AdManager::ShowRewarded("worker_upgrade"));
    ASSERT_EQ(Time::timeScale(), 0);
    // Finish is not called here, so it is the manager's removal that has to bring the time scale
    // back from 0 to 1.
    engine.scene().Destroy(*engine.scene().Find("Ads"));
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 1);
}

// The banner: its first load is reported at once with a count of 1, and every report period
// later the loads counted since go out (none here: the banner stays loaded).
TEST_F(Adverts, TheBannerIsReportedWhenItLoadsAndThenEveryPeriod) {
    // Reads the sent list at the moment of the call without clearing it, so the counts build up
    // over the test: {1} after the load, {1, 0} a period later.
    auto bannerReports = [&] {
        std::vector<int> counts;
        for (const AnalyticsEvent& e : Events().Sent())
            if (e.name == "ad_banner_show")
                counts.push_back(e.fields.at("params").at("placement").at("gameplay__bottom"));
        return counts;
    };
    EXPECT_TRUE(bannerReports().empty()) << "the banner takes a second to load";
    engine.RunSeconds(2);
    EXPECT_EQ(Ads().bannersLoaded(), 1);
    EXPECT_EQ(bannerReports(), std::vector<int>{1});
    // 2 + 290 = 292 simulated seconds bring no second report; the next 10, 302 in total, do.
    engine.RunSeconds(290);
    EXPECT_EQ(bannerReports().size(), 1u);
    engine.RunSeconds(10);
    EXPECT_EQ(bannerReports(), (std::vector<int>{1, 0}));
    auto& first = dynamic_cast<LocalProgressAnalytics&>(Services::ProgressAnalytics());
    const auto shown = std::count_if(first.Sent().begin(), first.Sent().end(), [](const auto& e) {
        return e.kind == "ad" && e.name == "ad_banner" && e.fields.at("type") == "Banner";
    });
    // The progress service gets one ad entry for each of the two banner reports, even the one with
    // a count of 0.
    EXPECT_EQ(shown, 2);
}

}  // namespace

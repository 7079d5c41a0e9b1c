// The adverts of a headless run and of the window's keys, on the small cafe with the boosters
// (tests/e2e/content/ads_cafe.json): each answer of `cafe sim --ads` to a booster's video (paid
// or not, the game frozen while it plays and going on after), the figures the run reports of
// them, and Esc opening and closing the settings panel.
#include <gtest/gtest.h>

#include "app/play_escape.hpp"
#include "app/sim_ads.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/services/local_ads.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "game/progression/booster_controller.hpp"
#include "game/progression/settings.hpp"
#include "game/services/ad_manager.hpp"
#include "tests/e2e/cafe_run.hpp"

namespace {

using cafe::AdManager;
using cafe::BoosterController;
using cafe::Settings;
using cafe::app::AdFigures;
using cafe::app::ApplyAdsOption;
using cafe::app::SimFigures;
using cafe_test::CafeRun;

const char* kAdsCafe = CAFE_SOURCE_DIR "/tests/e2e/content/ads_cafe.json";

template <class T>
T& On(CafeRun& run, const std::string& id) {
    engine::GameObject* o = run.scene().FindByFileId(id);
    T* c = o ? o->GetComponent<T>() : nullptr;
    if (!c) throw std::runtime_error("no such component on " + id);
    return *c;
}

long long Sent(const SimFigures& f, const std::string& name) {
    if (!f.analytics) return -1;
    auto it = f.analytics->find(name);
    return it == f.analytics->end() ? 0 : it->second;
}

TEST(SimAds, EachAnswerToABoostersVideoPaysOrNotAndTheGameGoesOnAfter) {
    struct Case {
        const char* ads;
        bool frozenWhilePlaying;  // after the first frame of the video
        double gameSeconds;       // of the 40 s run: the video's time stands still
        long long shown, rewarded, boosters;
        long long started, completed, failed;  // "ad_rewarded_start", "_complete", "_fail"
    };
    // The local video lasts 30 real seconds; closing it comes halfway.
    const Case cases[] = {
        {"watch", true, 10, 1, 1, 1, 1, 1, 0},
        {"close", true, 25, 1, 0, 0, 1, 0, 0},
        {"fail", false, 40, 1, 0, 0, 0, 0, 1},
        {"none", false, 40, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        AdManager::rewardFunction = nullptr;
        CafeRun run(std::make_unique<engine::MemoryStore>(), kAdsCafe);
        ASSERT_EQ(ApplyAdsOption(c.ads), "");
        AdFigures figures;
        figures.Begin(run.engine());
        run.Frame();  // the answer's change of availability reaches the ad manager
        BoosterController& boosters = On<BoosterController>(run, "boosters");
        const double before = run.engine().clock().time;

        boosters.MoreProfit();  // the player presses the profit booster
        run.Frame();
        EXPECT_EQ(engine::Time::timeScale() == 0, c.frozenWhilePlaying);
        run.RunSeconds(40);

        EXPECT_EQ(engine::Time::timeScale(), 1) << "the game goes on after the video";
        EXPECT_NEAR(run.engine().clock().time - before, c.gameSeconds, 0.1);
        EXPECT_EQ(boosters.boostersTaken, c.boosters);
        SimFigures f;
        figures.Fill(run.engine(), f);
        EXPECT_EQ(f.adsShown, c.shown);
        EXPECT_EQ(f.adsRewarded, c.rewarded);
        EXPECT_EQ(f.boostersTaken, c.boosters);
        EXPECT_EQ(f.bonusesTaken, 0);
        EXPECT_EQ(Sent(f, "ad_rewarded_start"), c.started);
        EXPECT_EQ(Sent(f, "ad_rewarded_complete"), c.completed);
        EXPECT_EQ(Sent(f, "ad_rewarded_fail"), c.failed);
        EXPECT_EQ(Sent(f, "player_params"), 1) << "the start's own event is counted too";
    }
}

TEST(SimAds, AnAnswerThatIsNoneOfTheFourIsRefusedAndChangesNothing) {
    CafeRun run(std::make_unique<engine::MemoryStore>(), kAdsCafe);
    auto& ads = dynamic_cast<engine::LocalAds&>(engine::Services::Ads());
    ASSERT_EQ(ApplyAdsOption("none"), "");
    for (const char* bad : {"watched", "WATCH", "reward", " none"}) {
        SCOPED_TRACE(bad);
        const std::string problem = ApplyAdsOption(bad);
        EXPECT_NE(problem.find("--ads is watch, close, fail or none"), std::string::npos)
            << problem;
        EXPECT_NE(problem.find(bad), std::string::npos) << "names what was given: " << problem;
        EXPECT_EQ(ads.answer(), engine::AdAnswer::None);
    }
    EXPECT_EQ(ApplyAdsOption(""), "") << "no answer given is watching";
    EXPECT_EQ(ads.answer(), engine::AdAnswer::Watch);
}

TEST(PlayEscape, OpensTheSettingsPanelAndClosesItAgainAndWithoutOneDoesNothing) {
    CafeRun run(std::make_unique<engine::MemoryStore>(), kAdsCafe);
    run.Frame();
    Settings& settings = On<Settings>(run, "settings");
    engine::GameObject& panel = *run.scene().FindByFileId("settings/panel");
    ASSERT_FALSE(panel.activeSelf());

    EXPECT_TRUE(cafe::app::PressEscape(run.scene()));
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0) << "the game stands still under the panel";
    run.Frame();
    EXPECT_TRUE(cafe::app::PressEscape(run.scene()));
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // A settings object switched off has no panel to show.
    settings.gameObject().SetActive(false);
    EXPECT_FALSE(cafe::app::PressEscape(run.scene()));
    EXPECT_FALSE(panel.activeSelf());
    settings.gameObject().SetActive(true);
    // Nor one whose panel is missing.
    settings.SettingsPan = nullptr;
    EXPECT_FALSE(cafe::app::PressEscape(run.scene()));
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // A scene without settings at all.
    engine::Scene& bare = run.engine().NewScene("bare");
    EXPECT_FALSE(cafe::app::PressEscape(bare));
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

}  // namespace

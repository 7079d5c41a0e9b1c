// The cafe's analytics: the first-launch data recorded and sent at every start, the one-time
// guards that keep a progress report from going out twice on a device, and the names and
// parameters each report carries.
#include "game/services/analytics_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/services/local_analytics.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/short_date.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Runs the analytics manager on an in-memory store and the local event and progress services, with
// a settable day in place of the real date. StartOn plays one launch: it moves the day, empties
// both sent lists and calls Initialize, so what is read afterwards belongs to that launch. The
// store is kept between launches inside a test, which lets counters grow and guard keys stop a
// second send. Reports are checked at both services, and the preferences show what was recorded.
class Analytics : public ::testing::Test {
  protected:
    Analytics() {
        Prefs::Use(&store);
        Services::Reset();
        // The lambda reads today whenever it is called, so setting the member moves the clock
        // without installing it again. It captures this, so the destructor has to remove it before
        // the fixture is gone.
        ShortDate::clock = [this] { return today; };
    }
    ~Analytics() override {
        ShortDate::clock = nullptr;
        Prefs::Use(nullptr);
    }

    LocalEventAnalytics& Events() {
        return dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics());
    }
    LocalProgressAnalytics& First() {
        return dynamic_cast<LocalProgressAnalytics&>(Services::ProgressAnalytics());
    }
    // The named events sent since the last clear, in order.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const AnalyticsEvent& e : Events().Sent())
            if (e.kind == "event") names.push_back(e.name);
        return names;
    }
    // Searches from the newest report back, so repeated sends give the latest parameters. When
    // nothing matches, the test is marked failed and a static empty value is returned, which keeps
    // the reference valid.
    const Json& LastParams(const std::string& name) {
        for (auto it = Events().Sent().rbegin(); it != Events().Sent().rend(); ++it)
            if (it->name == name) return it->fields.at("params");
        static const Json none;
        ADD_FAILURE() << name << " was not sent";
        return none;
    }
    void StartOn(ShortDate day) {
        today = day;
        Events().ClearSent();
        First().ClearSent();
        AnalyticsManager::Initialize();
    }

    MemoryStore store;
    ShortDate today{2025, 3, 7};
};

TEST_F(Analytics, TheComponentsStartSendsTheFirstLaunchData) {
    // The fixture has no engine, so this test makes its own. One frame is enough for the component
    // to send its data without a direct call to Initialize.
    Engine engine;
    engine.NewScene("analytics").Create("Analytics").AddComponent<AnalyticsManager>();
    engine.Frame();
    EXPECT_EQ(Prefs::GetString("reg_day"), "3/7/2025");
    EXPECT_EQ(Events().Count("player_params"), 1);
}

TEST_F(Analytics, FirstLaunchDataOnAFreshStoreAndOnLaterStarts) {
    StartOn({2025, 3, 7});
    EXPECT_EQ(Prefs::GetString("reg_day"), "3/7/2025");
    EXPECT_EQ(Prefs::GetInt("days_in_game"), 1);
    EXPECT_EQ(Prefs::GetInt("session_count"), 1);
    EXPECT_TRUE(Prefs::HasKey("current_soft"));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("current_soft", -1), 0);
    EXPECT_EQ(
        LastParams("player_params"),
        Json({{"regDay", "3/7/2025"}, {"daysInGame", 1}, {"sessions", 1}, {"currentSoft", 0}}));
    ASSERT_EQ(First().Count("regDay 3/7/2025 daysInGame 1 sessions 1 currentSoft 0"), 1);
    EXPECT_EQ(Events().unflushed(), 0) << "sent at once";

    // The same day, with money: a second start.
    Prefs::SetInt("Coins", 140);
    StartOn({2025, 3, 7});
    EXPECT_EQ(Prefs::GetInt("days_in_game"), 1);
    EXPECT_EQ(Prefs::GetInt("session_count"), 2);
    EXPECT_EQ(Prefs::GetInt("current_soft"), 140);
    EXPECT_EQ(LastParams("player_params").at("currentSoft"), 140);

    // Two days after the first, over the end of a month: the third start.
    StartOn({2025, 3, 9});
    // The first day counts as day 1: from 7 to 9 March is 2 days, plus 1 gives 3.
    EXPECT_EQ(Prefs::GetInt("days_in_game"), 3);
    EXPECT_EQ(Prefs::GetInt("session_count"), 3);
    EXPECT_EQ(Prefs::GetString("reg_day"), "3/7/2025") << "written on the first start only";
    StartOn({2025, 4, 2});
    // 24 days to 31 March and 2 more make 26, plus 1 gives 27.
    EXPECT_EQ(Prefs::GetInt("days_in_game"), 27);
}

TEST_F(Analytics, ARegistrationDayThatNoLongerReadsAsADateIsSetAsideAndTheStartGoesOn) {
    // The texts fail in different ways, among them wrong separators, month 13, 30 February and a
    // letter after the year's digits.
    const char* damaged[] = {"2025-03-07", "07.03.2025", "13/1/2025", "2/30/2024", "", "3/7/25x"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        store.DeleteAll();
        Prefs::SetString("reg_day", text);
        Prefs::SetInt("days_in_game", 5);
        Prefs::SetInt("session_count", 8);
        StartOn({2025, 3, 7});
        EXPECT_EQ(Prefs::GetString("reg_day_unread"), text) << "kept, not lost";
        // Day 5 means that four days have passed since the first, so the rebuilt date is 7 - 4 = 3
        // March. Counting from it gives 5 again, while the session count goes on from 8 to 9.
        EXPECT_EQ(Prefs::GetString("reg_day"), "3/3/2025") << "the day five days in points to";
        EXPECT_EQ(Prefs::GetInt("days_in_game"), 5);
        EXPECT_EQ(Prefs::GetInt("session_count"), 9);
        EXPECT_EQ(LastParams("player_params").at("regDay"), "3/3/2025");
        // The next day counts on from there.
        StartOn({2025, 3, 8});
        EXPECT_EQ(Prefs::GetInt("days_in_game"), 6);
        EXPECT_EQ(Prefs::GetString("reg_day_unread"), text);
    }
    // A registration day after today (the clock went back) counts as today.
    store.DeleteAll();
    // 9 March lies two days ahead of today; the day count is held at 1 instead of falling below
    // it.
    Prefs::SetString("reg_day", "3/9/2025");
    StartOn({2025, 3, 7});
    EXPECT_EQ(Prefs::GetInt("days_in_game"), 1);
}

// One progress report: send makes the call, guardKey is the preference it must set to 1, event and
// params are what the event service gets, and progressionId is what the progress service counts.
struct GuardCase {
    const char* name;
    std::function<void()> send;
    const char* guardKey;
    const char* event;
    Json params;
    const char* progressionId;
};

TEST_F(Analytics, EachProgressReportGoesOutOnceAndItsGuardKeyStopsTheSecond) {
    // The rows share one store, so their guard keys must differ. A building's key joins name,
    // level and a last part, as in Oven2, 1, none. A quest's key joins the name, with underscores
    // for spaces, and the count, so 20 after 10 is a new report.
    const GuardCase cases[] = {
        {"building made available", [] { AnalyticsManager::SendBuildingLevel("Oven2", 0, ""); },
         "Oven20none", "unlocked_Oven2", Json::object(), "Oven2 0.none"},
        {"building bought", [] { AnalyticsManager::SendBuildingLevel("Oven2", 1, ""); },
         "Oven21none", "build_Oven2", Json::object(), "Oven2 1.none"},
        {"building level 2", [] { AnalyticsManager::SendBuildingLevel("Oven2", 2, ""); },
         "Oven22none", "build_Oven2", Json::object(), "Oven2 2.none"},
        {"worker hired", [] { AnalyticsManager::SendHireWorker("Cook"); }, "Cook", "hired_Cook",
         Json::object(), "Cook hired"},
        {"game rated", [] { AnalyticsManager::SendGlobalProgress("game_rated"); }, "game_rated",
         "game_rated", Json::object(), "game_rated"},
        {"tutorial stage", [] { AnalyticsManager::SendTutorProgress("mainTutor", 1, ""); },
         "mainTutor1", "tutor_progress", Json({{"mainTutor", "1_"}}), "mainTutor tutor Stage 1"},
        {"quest with spaces",
         [] { EXPECT_TRUE(AnalyticsManager::SendQuestProgress("Serve 10 cars", 10)); },
         "Serve_10_cars10", "quest", Json({{"Serve_10_cars", 10}}), "completed Serve_10_cars 10"},
        {"the reusable quest again, further",
         [] { EXPECT_TRUE(AnalyticsManager::SendQuestProgress("Serve 10 cars", 20)); },
         "Serve_10_cars20", "quest", Json({{"Serve_10_cars", 20}}), "completed Serve_10_cars 20"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        Events().ClearSent();
        First().ClearSent();
        EXPECT_FALSE(Prefs::HasKey(c.guardKey));
        c.send();
        EXPECT_EQ(Prefs::GetInt(c.guardKey), 1);
        EXPECT_EQ(Names(), std::vector<std::string>{c.event});
        EXPECT_EQ(LastParams(c.event), c.params);
        EXPECT_EQ(First().Count(c.progressionId), 1);
        EXPECT_EQ(Events().unflushed(), 0);
        // The second send: nothing at all.
        Events().ClearSent();
        First().ClearSent();
        // The send of a quest row expects true inside its lambda, so the repeat calls the function
        // directly and expects false, with the count taken back out of the row's parameters.
        if (std::string(c.event) == "quest")
            EXPECT_FALSE(AnalyticsManager::SendQuestProgress(
                "Serve 10 cars", c.params.at("Serve_10_cars").get<int>()));
        else
            c.send();
        EXPECT_TRUE(Events().Sent().empty());
        EXPECT_TRUE(First().Sent().empty());
    }
}

TEST_F(Analytics, BannerAndLevelReportsCarryTheirParameters) {
    AnalyticsManager::SendBannerAdEvent("ad_banner", {3});
    EXPECT_EQ(LastParams("ad_banner_show"), Json({{"placement", {{"gameplay__bottom", 3}}}}));
    const std::vector<std::string> screens{"menu", "shop"};
    const std::vector<std::string> places{"top", "bottom"};
    // Counts, screens and places are matched by position: 1 goes to menu__top and 2 to
    // shop__bottom, with no crossed pairs.
    AnalyticsManager::SendBannerAdEvent("ad_banner", {1, 2}, &screens, &places);
    EXPECT_EQ(LastParams("ad_banner_show"),
              Json({{"placement", {{"menu__top", 1}, {"shop__bottom", 2}}}}));

    AnalyticsManager::SendLevelFinish(75);
    AnalyticsManager::SendLevelFinish(80);
    EXPECT_EQ(Prefs::GetInt("LevelsComplete"), 2);
    EXPECT_EQ(LastParams("level_finish").at("level_count"), 2);
    EXPECT_EQ(LastParams("level_finish").at("time"), 80);
    AnalyticsManager::SendLevelStart();
    // Two finished levels are stored, so the level being started is reported as 2 + 1 = 3.
    EXPECT_EQ(LastParams("level_start").at("level_count"), 3);
    EXPECT_EQ(LastParams("level_start").at("level_loop"), 0) << "one scene or none";
    AnalyticsManager::SendError("no oven");
    EXPECT_EQ(LastParams("Error"), Json({{"Text", "no oven"}}));
}

}  // namespace

// The local analytics clients: the file a run leaves matches what tests and scripts read in
// memory, and "was it sent since I last looked" answers each name on its own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/services/local_ads.hpp"
#include "engine/services/local_analytics.hpp"
#include "tests/engine/services/scratch.hpp"

using namespace engine;

namespace {

// GoogleTest builds a new fixture for each test, so every test writes to its own scratch folder.
// The file path is made from the scratch member, so it must stay declared after it.
class AnalyticsFile : public ::testing::Test {
  protected:
    cafe_test::ScratchFolder scratch;
    std::filesystem::path file = scratch / "analytics.jsonl";
};

// Both clients append to one file, yet each keeps its own log in memory. The expected list
// therefore gathers records from both logs in the order of the calls, which is the order the lines
// must have on disk.
TEST_F(AnalyticsFile, EveryLineIsJsonAndMatchesWhatIsKeptInMemory) {
    LocalProgressAnalytics progress(file);
    LocalEventAnalytics events(file);
    std::vector<Json> expected;
    // Takes only the newest record of the log it is given, so it has to follow each call straight
    // away. Initialize and Flush leave a record too, which is why they are followed by it as well.
    auto kept = [&](const AnalyticsLog& log) { expected.push_back(log.Sent().back().ToJson()); };

    progress.Initialize();
    kept(progress);
    progress.DesignEvent("regDay 12/23/26 daysInGame 1 sessions 1 currentSoft 0");
    kept(progress);
    events.Event("player_params",
                 {{"regDay", "12/23/26"}, {"daysInGame", 1}, {"sessions", 1}, {"currentSoft", 0}});
    kept(events);
    events.Flush();
    kept(events);
    progress.ProgressionEvent(ProgressionStatus::Complete, "Kitchen 1.none");
    kept(progress);
    progress.AdEvent(AdAction::Show, AdType::Banner, "local", "ad_banner");
    kept(progress);
    events.Event("ad_banner_show", {{"placement", {{"gameplay__bottom", 1}}}});
    kept(events);
    events.Event("quest", {{"Manage_clients", 10}, {"first", true}});
    kept(events);
    events.Event("名前 with \"quotes\", a tab\t and a\nnewline");
    kept(events);
    // This record is not put in the expected list, because its line is checked by hand below. That
    // makes the list one shorter than the file: 10 records against 11 lines.
    events.Event(std::string("bad \xff\xfe utf-8"));  // written with replacement characters
    events.Flush();
    kept(events);

    // The file is read while both clients are still alive, so the lines must reach it without
    // waiting for a destructor.
    const std::vector<std::string> lines = cafe_test::ReadLines(file);
    ASSERT_EQ(lines.size(), expected.size() + 1);
    std::size_t e = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // With exceptions turned off, a broken line gives a discarded value instead of throwing,
        // and the assertion can name the line.
        const Json parsed = Json::parse(lines[i], nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << "line " << i << " is not JSON";
        // The badly encoded event is the last but one line, as only the final Flush follows it:
        // index 9 of 11. Each of its two invalid bytes becomes one U+FFFD, the three bytes EF BF
        // BD. Skipping it leaves e at 9, so the last line is compared with the last expected
        // record.
        if (i == lines.size() - 2) {
            EXPECT_EQ(parsed["name"], "bad \xEF\xBF\xBD\xEF\xBF\xBD utf-8");
            continue;
        }
        EXPECT_EQ(parsed, expected[e++]);
    }
    // Four records from one client and seven from the other make the 11 lines, so no record is
    // missing from the file or written twice.
    EXPECT_EQ(progress.Sent().size() + events.Sent().size(), lines.size());
}

TEST_F(AnalyticsFile, EventsKeepTheirFieldsAndParameters) {
    LocalProgressAnalytics progress(file);
    LocalEventAnalytics events(file);
    progress.ProgressionEvent(ProgressionStatus::Start, "mainTutor tutor Stage 3");
    progress.AdEvent(AdAction::FailedShow, AdType::RewardedVideo, "local", "worker_upgrade");
    events.Event("ad_rewarded_fail", {{"placement", "worker_upgrade"}, {"local_err_code", "4"}});

    const auto& p = progress.Sent();
    // Stops the test here if a record is missing, since the indexing below would run past the end.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].service, "progress");
    EXPECT_EQ(p[0].kind, "progression");
    EXPECT_EQ(p[0].name, "mainTutor tutor Stage 3");
    // Enum values are recorded as their names, not as numbers.
    EXPECT_EQ(p[0].fields["status"], "Start");
    EXPECT_EQ(p[1].kind, "ad");
    EXPECT_EQ(p[1].name, "worker_upgrade");
    EXPECT_EQ(p[1].fields["action"], "FailedShow");
    EXPECT_EQ(p[1].fields["type"], "RewardedVideo");
    EXPECT_EQ(p[1].fields["network"], "local");
    const AnalyticsEvent& ev = events.Sent().at(0);
    EXPECT_EQ(ev.service, "events");
    EXPECT_EQ(ev.fields["params"],
              (Json{{"placement", "worker_upgrade"}, {"local_err_code", "4"}}));
    // One event was sent, so one is waiting. Flush brings the count to zero and adds a record of
    // its own that holds how many it flushed.
    EXPECT_EQ(events.unflushed(), 1);
    events.Flush();
    EXPECT_EQ(events.unflushed(), 0);
    EXPECT_EQ(events.Sent().back().fields["events"], 1);
}

// The inner scopes destroy the first client before the second opens the same path. A client that
// truncated the file on opening would leave one line instead of two.
TEST_F(AnalyticsFile, ALaterRunAppendsToTheFile) {
    {
        LocalEventAnalytics first(file);
        first.Event("session_one");
    }
    {
        LocalEventAnalytics second(file);
        second.Event("session_two");
    }
    const auto lines = cafe_test::ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Json::parse(lines[0])["name"], "session_one");
    EXPECT_EQ(Json::parse(lines[1])["name"], "session_two");
}

TEST_F(AnalyticsFile, AFileThatCannotBeWrittenIsReportedAndEventsStayInMemory) {
    // A folder standing at the path cannot be opened as a file for writing. The error must come
    // from the constructor, as stderr is captured only around it.
    std::filesystem::create_directory(scratch / "a folder");
    ::testing::internal::CaptureStderr();
    LocalEventAnalytics events(scratch / "a folder");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((scratch / "a folder").string()), std::string::npos) << err;
    events.Event("hired_Cook");
    EXPECT_EQ(events.Count("hired_Cook"), 1);
}

TEST(AnalyticsMemory, SentSinceLastCheckAnswersEachNameOnItsOwn) {
    LocalEventAnalytics events;
    EXPECT_FALSE(events.SentSinceLastCheck("quest"));
    events.Event("quest");
    events.Event("tutor_progress");
    EXPECT_TRUE(events.SentSinceLastCheck("quest"));
    EXPECT_FALSE(events.SentSinceLastCheck("quest")) << "nothing new since the check";
    EXPECT_TRUE(events.SentSinceLastCheck("tutor_progress"))
        << "checking one name leaves the others";
    events.Event("quest");
    events.Event("quest");
    // Two sends since the last check still give a single true, and the next check is false again.
    // Checking takes nothing from the log, so the count is 3.
    EXPECT_TRUE(events.SentSinceLastCheck("quest"));
    EXPECT_FALSE(events.SentSinceLastCheck("quest"));
    EXPECT_EQ(events.Count("quest"), 3);
    // The checks had already gone past three quest events. A cursor kept across the clear could
    // take the next one for something already seen.
    events.ClearSent();
    EXPECT_EQ(events.Count("quest"), 0);
    events.Event("quest");
    EXPECT_TRUE(events.SentSinceLastCheck("quest")) << "a cleared log starts its cursors again";
}

TEST(AnalyticsMemory, ImpressionsOfShownAdvertsAreRecordedAndOutlivingAdsAreSafe) {
    LocalAds ads;
    ads.Init("key", {AdUnit::RewardedVideo});
    {
        // The inner scope makes the analytics client die before the adverts object it listens to.
        LocalProgressAnalytics progress;
        progress.ListenToImpressions(ads);
        ads.ShowRewardedVideo("worker_upgrade");
        ads.Update(0);
        ASSERT_EQ(progress.Sent().size(), 1u);
        const AnalyticsEvent& e = progress.Sent()[0];
        EXPECT_EQ(e.kind, "impression");
        EXPECT_EQ(e.name, "worker_upgrade");
        EXPECT_EQ(e.fields["adUnit"], "rewarded_video");
        EXPECT_EQ(e.fields["adNetwork"], "local");
        EXPECT_GT(e.fields["revenue"].get<double>(), 0);
        ads.Finish(AdOutcome::Close);
    }
    ads.ShowRewardedVideo("worker_upgrade");
    ads.Update(0);  // the analytics client is gone: its handler must not run
}

}  // namespace

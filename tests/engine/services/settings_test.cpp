// Which clients serve, from the settings file and the environment, and the one place that
// holds them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/services/local_ads.hpp"
#include "engine/services/local_analytics.hpp"
#include "engine/services/services.hpp"
#include "tests/engine/services/scratch.hpp"

using namespace engine;
using cafe_test::ScopedEnv;

namespace {

// The fixture clears these before each test. A new variable read by the settings belongs here too,
// or a value in the developer's shell could change the results.
const char* const kVariables[] = {
    "CAFE_ADS",
    "CAFE_PROGRESS_ANALYTICS",
    "CAFE_EVENT_ANALYTICS",
    "CAFE_REVIEW",
    "CAFE_HAPTICS",
    "CAFE_AD_APP_KEY",
    "CAFE_AD_NETWORK",
    "CAFE_ADS_AVAILABLE",
    "CAFE_AD_VIDEO_SECONDS",
    "CAFE_AD_BANNER_SECONDS",
    "CAFE_AD_REWARD_NAME",
    "CAFE_AD_REWARD_AMOUNT",
    "CAFE_AD_REVENUE",
    "CAFE_ANALYTICS_FILE",
    "CAFE_REVIEW_AVAILABLE",
};

// Gives each test a clean environment and its own folder, and puts the shared Services back
// afterwards.
class Settings : public ::testing::Test {
  protected:
    Settings() {
        // The guards are kept in a member, so the variables stay unset for the whole test and not
        // just for this loop. A test may still set one with its own, shorter-lived ScopedEnv.
        for (const char* v : kVariables)
            cleared.push_back(std::make_unique<ScopedEnv>(v, std::nullopt));
    }
    ~Settings() override { Services::Reset(); }
    void WriteSettings(const std::string& json) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a following Load reads it.
        std::ofstream(scratch / "services.json") << json;
    }
    // Loads from the scratch folder and keeps what was printed to stderr in `err`, where the tests
    // look for reports. Each call replaces the text of the one before.
    ServiceSettings LoadQuietly() {
        ::testing::internal::CaptureStderr();
        ServiceSettings s = ServiceSettings::Load(scratch.path());
        err = ::testing::internal::GetCapturedStderr();
        return s;
    }
    std::vector<std::unique_ptr<ScopedEnv>> cleared;
    cafe_test::ScratchFolder scratch;
    std::string err;
};

TEST_F(Settings, WithoutFileOrEnvironmentEverythingIsLocalAndAnalyticsGoBesideTheSave) {
    const ServiceSettings s = LoadQuietly();
    EXPECT_EQ(err, "");
    EXPECT_EQ(s.ads, "local");
    EXPECT_EQ(s.progressAnalytics, "local");
    EXPECT_EQ(s.eventAnalytics, "local");
    EXPECT_EQ(s.adAppKey, "");
    EXPECT_TRUE(s.adsAvailable);
    // Compared as paths and not as strings, so the test does not depend on how the separator is
    // written.
    EXPECT_EQ(std::filesystem::path(s.analyticsFile), scratch / "analytics.jsonl");
}

// Two fields are given in both places and the environment must win; the other three come from the
// file alone and must survive. "yes" also shows that a boolean variable accepts words.
TEST_F(Settings, TheFileSetsFieldsAndTheEnvironmentWins) {
    WriteSettings(R"({"adAppKey": "from-file", "adVideoSeconds": 12.5, "adsAvailable": false,
                      "adRewardAmount": 3, "analyticsFile": "runs/events.jsonl"})");
    ScopedEnv key("CAFE_AD_APP_KEY", "from-environment");
    ScopedEnv available("CAFE_ADS_AVAILABLE", "yes");
    const ServiceSettings s = LoadQuietly();
    EXPECT_EQ(err, "");
    EXPECT_EQ(s.adAppKey, "from-environment");
    EXPECT_TRUE(s.adsAvailable);
    EXPECT_EQ(s.adVideoSeconds, 12.5);
    EXPECT_EQ(s.adRewardAmount, 3);
    // A relative file name is taken from the folder that was loaded, not from the directory the
    // program runs in.
    EXPECT_EQ(std::filesystem::path(s.analyticsFile), scratch / "runs" / "events.jsonl");
}

TEST_F(Settings, AnEmptyAnalyticsFileMeansMemoryOnly) {
    ScopedEnv file("CAFE_ANALYTICS_FILE", "");
    EXPECT_EQ(LoadQuietly().analyticsFile, "");
}

struct ProblemCase {
    const char* what;
    std::string file;  // services.json, when not empty
    std::vector<std::pair<const char*, const char*>> environment;
    std::vector<std::string> mentioned;  // all in one reported line
};

TEST_F(Settings, EachProblemIsReportedByNameAndLeavesItsFieldAlone) {
    // Each row breaks one thing. The whole-number rows show that 1.5 is neither rounded nor cut,
    // and that a value past the signed range does not wrap. The deeply nested row needs a reader
    // and a printer that cope with 100,000 levels, and its report must be shortened to "[[[...".
    const ProblemCase cases[] = {
        {"wrong type in the file",
         R"({"adVideoSeconds": "long"})",
         {},
         {"services.json", "adVideoSeconds", "number"}},
        {"unknown field",
         R"({"adVideoSecs": 3})",
         {},
         {"services.json", "unknown field", "adVideoSecs"}},
        {"not JSON", "{adVideoSeconds = 3", {}, {"services.json", "not valid JSON"}},
        {"not an object", "[1, 2]", {}, {"services.json", "object"}},
        {"negative length", R"({"adVideoSeconds": -1})", {}, {"adVideoSeconds", "negative"}},
        {"fraction for a whole number",
         R"({"adRewardAmount": 1.5})",
         {},
         {"adRewardAmount", "whole number"}},
        {"2^64 - 1 for a whole number (once read as -1)",
         R"({"adRewardAmount": 18446744073709551615})",
         {},
         {"adRewardAmount", "whole number"}},
        {"a value 100,000 levels deep (once a crash printing it)",
         R"({"adVideoSeconds": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
         {},
         {"adVideoSeconds", "number", "[[[..."}},
        {"bad number in the environment",
         "",
         {{"CAFE_AD_VIDEO_SECONDS", "5s"}},
         {"CAFE_AD_VIDEO_SECONDS", "5s"}},
        {"bad boolean in the environment",
         "",
         {{"CAFE_ADS_AVAILABLE", "maybe"}},
         {"CAFE_ADS_AVAILABLE", "maybe"}},
    };
    for (const ProblemCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is shared by the rows. Without this, a row that sets just the environment
        // would load the broken file of the row before it.
        std::filesystem::remove(scratch / "services.json");
        if (!c.file.empty()) WriteSettings(c.file);
        // Declared inside the loop, so one row's variables are undone before the next row starts.
        std::vector<std::unique_ptr<ScopedEnv>> env;
        for (const auto& [name, value] : c.environment)
            env.push_back(std::make_unique<ScopedEnv>(name, value));
        const ServiceSettings s = LoadQuietly();
        bool oneLine = false;
        std::istringstream lines(err);
        // The report is searched line by line: the expected words must meet in a single line. A
        // file name in one message and a field name in another do not count.
        for (std::string line; std::getline(lines, line);) {
            bool all = true;
            for (const std::string& m : c.mentioned) all = all && line.find(m) != std::string::npos;
            oneLine = oneLine || all;
        }
        EXPECT_TRUE(oneLine) << err;
        // A rejected value must leave the default in place, so the result is compared with freshly
        // made settings. The checks cover the fields that the rows try to set, whichever one the
        // row broke.
        EXPECT_EQ(s.adVideoSeconds, ServiceSettings{}.adVideoSeconds);
        EXPECT_EQ(s.adRewardAmount, 1);
        EXPECT_TRUE(s.adsAvailable);
    }
}

// A stand-in for a real mediation client, registered under its own name.
class OtherAds : public LocalAds {
  public:
    // The class inherits everything else from LocalAds, so this name is what lets a test tell the
    // two apart.
    std::string NetworkName() const override { return "other"; }
};

TEST_F(Settings, ServicesMakeTheClientTheSettingsName) {
    // Registration comes before Configure, which looks the factory up by the name in the settings.
    Services::RegisterAds("other",
                          [](const ServiceSettings&) { return std::make_unique<OtherAds>(); });
    ServiceSettings s;
    s.ads = "other";
    Services::Configure(s);
    EXPECT_EQ(Services::Ads().NetworkName(), "other");

    // A name nobody registered is reported and the local client steps in, so the game always has
    // an ad service to call.
    s.ads = "nobody";
    ::testing::internal::CaptureStderr();
    Services::Configure(s);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("nobody"), std::string::npos) << report;
    EXPECT_NE(dynamic_cast<LocalAds*>(&Services::Ads()), nullptr);
    // The cast above would also succeed for an OtherAds left from the first Configure. The name
    // proves that the client was really replaced.
    EXPECT_EQ(Services::Ads().NetworkName(), "local");
}

TEST_F(Settings, ConfiguredLocalClientsFollowTheSettings) {
    ServiceSettings s;
    s.adsAvailable = false;
    s.adVideoSeconds = 7;
    s.analyticsFile = (scratch / "analytics.jsonl").string();
    Services::Configure(s);
    // Casting to a reference throws if another kind of client is installed, which fails the test
    // instead of using a null pointer.
    auto& ads = dynamic_cast<LocalAds&>(Services::Ads());
    EXPECT_FALSE(ads.available());
    EXPECT_EQ(ads.videoSeconds(), 7);
    // One event goes through each client. The file is read while both are still alive, so each
    // line must have reached the disk by the time its call returns.
    Services::ProgressAnalytics().DesignEvent("design");
    Services::EventAnalytics().Event("event");
    EXPECT_EQ(cafe_test::ReadLines(scratch / "analytics.jsonl").size(), 2u)
        << "both clients write the one file";
}

TEST_F(Settings, ResetGivesFreshLocalClientsAndInstallReplacesOne) {
    // Leaves a visible mark on two clients, so that the checks after Reset can tell fresh ones
    // from old ones.
    Services::Haptics().Disable();
    Services::EventAnalytics().Event("before");
    Services::Reset();
    EXPECT_TRUE(Services::Haptics().enabled());
    EXPECT_EQ(dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics()).Count("before"), 0);

    auto mine = std::make_unique<LocalHaptics>();
    // Install takes ownership, so the plain pointer is kept to look at the client afterwards. It
    // is valid just as long as Services holds that client.
    LocalHaptics* raw = mine.get();
    Services::Install(std::move(mine));
    Services::Haptics().Medium();
    EXPECT_EQ(raw->pulses().size(), 1u);
}

}  // namespace

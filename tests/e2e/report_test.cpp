// The balance report as a designer gets it: `cafe sim --report` run as a command, its page read
// with a strict XML reader (the HTML and every inline SVG well-formed), every plot with axes,
// labels, a legend and points, one series per seed, and the JSON beside it holding what the
// same seed's plain `cafe sim --json` reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/xml_tree.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

using cafe_test::XmlNode;
using nlohmann::json;

#ifdef CAFE_EXE
struct Ran {
    int code = -1;
    std::string out;  // standard output and error together
};

Ran Cafe(const std::string& args) {
    Ran ran;
    const std::string command = std::string("'") + CAFE_EXE + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return ran;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.out.append(buffer, n);
    const int status = pclose(pipe);
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}
#endif

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const XmlNode* Plot(const XmlNode& page, const std::string& id) {
    for (const XmlNode* svg : page.Named("svg"))
        if (svg->Attribute("id") == id) return svg;
    return nullptr;
}

int Points(const XmlNode& series) { return std::stoi(series.Attribute("data-points")); }

// Axes, their labels with units, a title and a legend: what every plot must have.
void ExpectFramed(const XmlNode& plot) {
    const std::string id = plot.Attribute("id");
    EXPECT_TRUE(plot.HasClass("plot")) << id;
    EXPECT_EQ(plot.WithClass("axis").size(), 2u) << id << ": an x and a y axis";
    for (const char* part : {"title", "x-label", "y-label"}) {
        const auto found = plot.WithClass(part);
        ASSERT_EQ(found.size(), 1u) << id << " " << part;
        EXPECT_FALSE(found[0]->AllText().empty()) << id << " " << part;
    }
    EXPECT_EQ(plot.WithClass("legend").size(), 1u) << id;
}

class Report : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef CAFE_EXE
        GTEST_SKIP() << "the cafe command is not built here";
#endif
    }
    cafe_test::ScratchFolder folder_{"cafe-report"};
};

#ifdef CAFE_EXE
TEST_F(Report, TwoSeedsGiveAWellFormedPageWithTwoSeriesAndTheirRunsFigures) {
    const auto page = folder_ / "r.html";
    const Ran ran =
        Cafe("sim --bot --minutes 3 --seeds 2 --seed 4 --jobs 2 --report '" + page.string() + "'");
    ASSERT_EQ(ran.code, 0) << ran.out;
    EXPECT_NE(ran.out.find("r.json"), std::string::npos) << ran.out;

    std::unique_ptr<XmlNode> html;
    ASSERT_NO_THROW(html = cafe_test::ParseXml(Read(page))) << "the page is not well-formed";
    EXPECT_EQ(html->name, "html");
    EXPECT_TRUE(html->Named("script").empty()) << "the page needs no script";
    for (const XmlNode* link : html->Named("link"))
        ADD_FAILURE() << "a link to " << link->Attribute("href");

    // Every plot, each framed; the ones the bot's run fills have points for both seeds.
    for (const char* id : {"coins", "earned", "timeline", "customers", "waits"}) {
        const XmlNode* plot = Plot(*html, id);
        ASSERT_NE(plot, nullptr) << id;
        ExpectFramed(*plot);
        const auto series = plot->WithClass("series");
        ASSERT_FALSE(series.empty()) << id;
        for (const XmlNode* s : series) EXPECT_GT(Points(*s), 0) << id;
        if (std::string(id) != "timeline") {
            std::set<std::string> seeds;
            for (const XmlNode* s : series) seeds.insert(s->Attribute("data-label").substr(0, 6));
            EXPECT_EQ(seeds, (std::set<std::string>{"seed 4", "seed 5"})) << id;
        }
    }
    const XmlNode* coins = Plot(*html, "coins");
    EXPECT_EQ(coins->WithClass("series").size(), 2u) << "one line per seed";
    EXPECT_EQ(coins->WithClass("legend")[0]->Named("text").size(), 2u);
    // No drive-thru on main's cafe: the cars' plot is there and says so.
    const XmlNode* cars = Plot(*html, "cars");
    ASSERT_NE(cars, nullptr);
    ExpectFramed(*cars);
    ASSERT_EQ(cars->WithClass("empty").size(), 1u);
    EXPECT_EQ(cars->WithClass("empty")[0]->AllText(), "none in this run");

    // The figures beside the page, seed by seed as `cafe sim --json` gives them.
    const json report = json::parse(Read(folder_ / "r.json"));
    ASSERT_EQ(report.at("seeds").size(), 2u);
    for (const json& seed : report.at("seeds")) {
        const std::string s = std::to_string(seed.at("seed").get<int>());
        const Ran alone = Cafe("sim --memory --bot --minutes 3 --json --seed " + s);
        ASSERT_EQ(alone.code, 0) << alone.out;
        const json plain = json::parse(alone.out);
        const json& summary = seed.at("summary");
        for (const char* key : {"coins", "coins_earned", "customers_paid", "buildings_bought",
                                "quests_claimed", "tutorial_stage", "frames"})
            EXPECT_EQ(summary.at(key), plain.at(key)) << "seed " << s << " " << key;
        EXPECT_EQ(summary.at("bot").at("seconds"), plain.at("bot").at("seconds")) << "seed " << s;

        // The time line tells the same story as the totals.
        const json& tl = seed.at("timeline");
        EXPECT_EQ(tl.at("customers").size(), summary.at("customers_paid").get<std::size_t>());
        EXPECT_EQ(tl.at("purchases").size(), summary.at("buildings_bought").get<std::size_t>());
        EXPECT_EQ(tl.at("quests").size(), summary.at("quests_claimed").get<std::size_t>());
        EXPECT_EQ(tl.at("coins").back().at(1), summary.at("coins"));
        long long earned = 0;
        for (const json& m : tl.at("earned_per_minute")) earned += m.get<long long>();
        EXPECT_EQ(earned, summary.at("coins_earned").get<long long>());
        // Three minutes of the run, less the time a rewarded video stood the game still.
        const double gameMinutes = summary.at("game_seconds").get<double>() / 60.0;
        EXPECT_EQ(tl.at("earned_per_minute").size(),
                  static_cast<std::size_t>(std::ceil(gameMinutes)))
            << "one entry a game minute";
        ASSERT_FALSE(tl.at("customers").empty()) << "seed " << s;
        for (const json& paid : tl.at("customers")) {
            ASSERT_TRUE(paid.at("wait").is_number()) << "every payer's order was seen";
            EXPECT_GT(paid.at("wait").get<double>(), 0);
            EXPECT_LT(paid.at("wait").get<double>(), paid.at("t").get<double>());
            EXPECT_EQ(paid.at("hall"), 0) << "one till, one hall";
        }
        // The tutorial's stages, from the fresh save's first to the end the summary reports.
        const json& stages = tl.at("tutorial_stages");
        ASSERT_GE(stages.size(), 2u);
        EXPECT_EQ(stages.front().at("stage"), 0);
        EXPECT_EQ(stages.back().at("stage"), summary.at("tutorial_stage"));
        EXPECT_NEAR(stages.back().at("t").get<double>(),
                    summary.at("tutorial_done_at").get<double>(), 0.002);
        EXPECT_TRUE(seed.at("idle_share").is_number());
    }
    // The table: the chain's buildings bought, with their price, in every seed that bought them.
    const json& chain = report.at("table").at("chain");
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.at(0).at("price"), 40) << "the storage room";
    EXPECT_EQ(chain.at(0).at("bought_in"), 2);
    const json& storage = chain.at(0).at("seconds");
    EXPECT_LE(storage.at("min").get<double>(), storage.at("median").get<double>());
    EXPECT_LE(storage.at("median").get<double>(), storage.at("max").get<double>());
}

TEST_F(Report, ARunInWhichNothingIsBoughtStillGivesAPageThatSaysSo) {
    const auto page = folder_ / "none.html";
    const Ran ran = Cafe("sim --minutes 0.5 --report '" + page.string() + "'");
    ASSERT_EQ(ran.code, 0) << ran.out;
    std::unique_ptr<XmlNode> html;
    ASSERT_NO_THROW(html = cafe_test::ParseXml(Read(page)));
    EXPECT_NE(html->AllText().find("Nothing was bought in this run."), std::string::npos);
    const XmlNode* timeline = Plot(*html, "timeline");
    ASSERT_NE(timeline, nullptr);
    ExpectFramed(*timeline);
    std::set<std::string> empty;
    for (const XmlNode* note : timeline->WithClass("empty")) empty.insert(note->AllText());
    EXPECT_EQ(empty.count("purchases: none in this run"), 1u);
    EXPECT_EQ(empty.count("hires: none in this run"), 1u);
    // Nobody serves, so nobody pays; the coins are still drawn.
    EXPECT_EQ(Plot(*html, "customers")->WithClass("empty").size(), 1u);
    EXPECT_EQ(Plot(*html, "coins")->WithClass("series").size(), 1u);

    const json report = json::parse(Read(folder_ / "none.json"));
    EXPECT_TRUE(report.at("seeds").at(0).at("timeline").at("purchases").empty());
    EXPECT_TRUE(report.at("seeds").at(0).at("idle_share").is_null()) << "no bot";
    for (const json& b : report.at("table").at("chain")) EXPECT_EQ(b.at("bought_in"), 0);
}

TEST_F(Report, ASeedThatFailsIsNamedAndTheRunFails) {
    const auto page = folder_ / "fail.html";
    const Ran ran =
        Cafe("sim --minutes 0.1 --seeds 2 --seed 7 --scene 99 --report '" + page.string() + "'");
    EXPECT_EQ(ran.code, 2) << ran.out;
    // Both seeds fail; whichever is seen first names the run's failure.
    EXPECT_TRUE(ran.out.find("seed 7 failed (exit 2): cafe sim: no scene with build index 99") !=
                    std::string::npos ||
                ran.out.find("seed 8 failed (exit 2): cafe sim: no scene with build index 99") !=
                    std::string::npos)
        << ran.out;
    EXPECT_FALSE(std::filesystem::exists(page)) << "no page from a failed run";
}
#endif

}  // namespace

/*
 * Turns the runs of all seeds into an HTML page and a JSON file whose figures come from the same
 * helpers, so the two agree. WriteReport has ReportPage and ReportJson build their full text in
 * memory, then hands each text to WriteWhole. Both take their statistics from ChainRows and
 * SpreadOver, which gather at most one value a seed and reduce them through SpreadOf. A figure
 * that no seed has travels as an empty optional and ends as dashes in the table or null in the
 * JSON. A seed's colour comes from its place in `runs`, so it is the same in every plot.
 */
#include "app/sim_report.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "app/report_svg.hpp"

namespace cafe::app {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// `count` is the number of values that went in, which may be lower than the number of seeds. The
// zeros are just defaults: an empty set gives no Spread at all.
struct Spread {
    double median = 0, min = 0, max = 0;
    int count = 0;
};

// Takes its own copy because it sorts. The early return for no values is what lets front(), back()
// and the median index below assume at least one element.
std::optional<Spread> SpreadOf(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    Spread s;
    s.min = values.front();
    s.max = values.back();
    // An odd count has a middle value, an even one the mean of the two in the middle: 10, 20, 40
    // gives 20, and 10, 20, 40, 50 gives (20 + 40) / 2 = 30.
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.count = static_cast<int>(n);
    return s;
}

// No spread becomes JSON null, so a script can tell "no seed had it" from a real zero. The count
// is left out; ReportJson writes it for the chain as "bought_in".
json SpreadJson(const std::optional<Spread>& s) {
    if (!s) return json();
    return {{"median", s->median}, {"min", s->min}, {"max", s->max}};
}

// Game time as a designer reads it: "4:05" (minutes and seconds).
std::string Clock(double seconds) {
    // Rounds before splitting, so that 59.6 becomes 60 and shows as "1:00", not "0:60". A negative
    // time shows as "0:00".
    const long long s = std::llround(std::max(0.0, seconds));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

// A missing key and a value that is no number both give an empty result, so that seed drops out of
// the spread instead of pulling it down as a 0.
std::optional<double> Figure(const json& summary, const char* key) {
    const auto it = summary.find(key);
    if (it == summary.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// The chain over every seed, by id: its name and price as the first seed that has it saw them.
std::vector<ChainBuilding> ChainOf(const std::vector<SeedRun>& runs) {
    // emplace does nothing when the id is already there, which is how the first seed's entry wins.
    // The map also hands the buildings out in ascending id, whatever order the runs list them in.
    std::map<int, ChainBuilding> byId;
    for (const SeedRun& run : runs)
        for (const ChainBuilding& b : run.timeline.chain) byId.emplace(b.id, b);
    std::vector<ChainBuilding> out;
    out.reserve(byId.size());
    for (const auto& [id, b] : byId) out.push_back(b);
    return out;
}

// When seed `run` bought building `b`, if it did.
std::optional<double> BoughtAt(const SeedRun& run, const ChainBuilding& b) {
    // Stops at the first entry with this id, so a seed gives at most one time for a building, even
    // if the list held the id twice.
    for (const TimelineEvent& e : run.timeline.purchases)
        if (e.id == b.id) return e.t;
    return std::nullopt;
}

// A building that no seed bought still gets a row, with `seconds` empty, so the report shows that
// it was out of reach.
struct ChainRow {
    ChainBuilding building;
    std::optional<Spread> seconds;  // over the seeds that bought it
};

// Since BoughtAt gives at most one time a seed, the spread's count is also the number of seeds
// that bought the building. With three seeds, of which two bought it at 120 and 180 s, the row has
// count 2 and median 150.
std::vector<ChainRow> ChainRows(const std::vector<SeedRun>& runs) {
    std::vector<ChainRow> rows;
    for (const ChainBuilding& b : ChainOf(runs)) {
        std::vector<double> times;
        for (const SeedRun& run : runs)
            if (const auto t = BoughtAt(run, b)) times.push_back(*t);
        rows.push_back({b, SpreadOf(times)});
    }
    return rows;
}

// `of` picks the figure from a run. Runs for which it gives nothing are skipped, so the result
// covers just the seeds that have the figure and is empty when none has.
std::optional<Spread> SpreadOver(const std::vector<SeedRun>& runs,
                                 std::optional<double> (*of)(const SeedRun&)) {
    std::vector<double> values;
    for (const SeedRun& run : runs)
        if (const auto v = of(run)) values.push_back(*v);
    return SpreadOf(values);
}

std::optional<double> EarnedOf(const SeedRun& run) { return Figure(run.summary, "coins_earned"); }
std::optional<double> IdleOf(const SeedRun& run) { return IdleShare(run.summary); }
// Unlike the two above this has a value for every run: a seed that served nobody counts as 0 and
// lowers the median. Cars are not in it.
std::optional<double> ServedOf(const SeedRun& run) {
    return static_cast<double>(run.timeline.customers.size());
}

// Also true when there are no runs, as all_of is true for an empty range.
bool NothingBought(const std::vector<SeedRun>& runs) {
    return std::all_of(runs.begin(), runs.end(),
                       [](const SeedRun& r) { return r.timeline.purchases.empty(); });
}

std::string Label(const SeedRun& run) { return fmt::format("seed {}", run.seed); }

// The length of the time axis the plots share: the planned minutes, or the longest run if that
// went on for longer, so that no run is cut off. The rounding to four decimals turns 180.002 s, or
// 3.00003 minutes, back into 3.
double Minutes(const ReportSetup& setup, const std::vector<SeedRun>& runs) {
    double m = setup.minutes;
    for (const SeedRun& run : runs) m = std::max(m, run.timeline.seconds / 60.0);
    // The game clock sums frame times: 3 minutes may come out a hair above.
    return std::round(m * 1e4) / 1e4;
}

// Counts per game minute as a staircase: the count of minute m holds from m to m + 1.
std::vector<std::pair<double, double>> PerMinute(const std::vector<double>& times, double minutes) {
    // The small allowance keeps a hair over a whole minute from opening another bin: 3.00005 gives
    // 3 bins, while 2.5 also gives 3 as its last half minute needs one. There is at least one bin,
    // which `n - 1` and counts.back() rely on.
    const auto n = static_cast<std::size_t>(std::max(1.0, std::ceil(minutes - 1e-4)));
    std::vector<double> counts(n, 0);
    // An event at the very end of the run can fall in minute n, past the last bin, so it is
    // counted in the last one.
    for (double t : times) counts[std::min(n - 1, MinuteOf(t))] += 1;
    std::vector<std::pair<double, double>> points;
    for (std::size_t m = 0; m < n; ++m) points.emplace_back(static_cast<double>(m), counts[m]);
    // Repeats the last count at the right edge, or the last minute would have no width. Counts 1,
    // 2, 0 become the points (0,1), (1,2), (2,0), (3,0).
    points.emplace_back(static_cast<double>(n), counts.back());
    return points;
}

std::string CoinsPlot(const std::vector<SeedRun>& runs, double minutes) {
    std::vector<svg::Series> series;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        svg::Series s{Label(runs[i]), svg::SeedColour(static_cast<int>(i)), {}, false, false,
                      false};
        // Times are kept in seconds and the axis is in minutes, hence the division. The amounts
        // are plotted as they stand, without binning.
        for (const auto& [t, c] : runs[i].timeline.coins)
            s.points.emplace_back(t / 60.0, static_cast<double>(c));
        series.push_back(std::move(s));
    }
    return svg::LinePlot(
        {"coins", "Coins in the wallet", "game time (minutes)", "coins", minutes, 10}, series,
        "no wallet in this run");
}

std::string EarnedPlot(const std::vector<SeedRun>& runs, double minutes) {
    std::vector<svg::Series> series;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        svg::Series s{Label(runs[i]), svg::SeedColour(static_cast<int>(i)), {}, false, true, false};
        const std::vector<long long>& earned = runs[i].timeline.earnedPerMinute;
        for (std::size_t m = 0; m < earned.size(); ++m)
            s.points.emplace_back(static_cast<double>(m), static_cast<double>(earned[m]));
        // Closes the staircase as PerMinute does, by holding the last minute's value up to its
        // end. The check is needed because back() on an empty vector is undefined.
        if (!earned.empty())
            s.points.emplace_back(static_cast<double>(earned.size()),
                                  static_cast<double>(earned.back()));
        series.push_back(std::move(s));
    }
    return svg::LinePlot({"earned", "Coins earned per game minute", "game time (minutes)",
                          "coins per minute", minutes, 10},
                         series, "nothing earned in this run");
}

// One function for both plots: `cars` chooses the payments, the labels and the title. Walk-ins get
// a series for each hall that had a payment, cars one for each seed.
std::string ServedPlot(const std::vector<SeedRun>& runs, double minutes, bool cars) {
    std::vector<svg::Series> series;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::vector<Payment>& paid =
            cars ? runs[i].timeline.cars : runs[i].timeline.customers;
        std::map<int, std::vector<double>> byHall;
        // Cars all go under key 0, whatever hall their payment names, so they stay together in one
        // series.
        for (const Payment& p : paid) byHall[cars ? 0 : p.hall].push_back(p.t);
        for (const auto& [hall, times] : byHall) {
            const std::string label =
                cars ? Label(runs[i]) : fmt::format("{}, {}", Label(runs[i]), HallName(hall));
            // Halls of one seed share its colour and are told apart by the line: hall 0 is solid
            // and the others are dashed. Cars have key 0 and so are solid.
            series.push_back({label, svg::SeedColour(static_cast<int>(i)),
                              PerMinute(times, minutes), hall != 0, true, false});
        }
    }
    if (cars)
        return svg::LinePlot({"cars", "Drive-thru cars served per game minute",
                              "game time (minutes)", "cars per minute", minutes, 2, true},
                             series, "none in this run");
    return svg::LinePlot({"customers", "Walk-in customers served per game minute, per hall",
                          "game time (minutes)", "customers per minute", minutes, 2, true},
                         series, "none in this run");
}

// How long customers waited from ordering to paying: a histogram per seed (cars dashed).
std::string WaitsPlot(const std::vector<SeedRun>& runs) {
    // The bins must be the same for every seed and for cars and walk-ins, or the histograms could
    // not be compared. So the longest wait over all of them is found first. It starts at 0, which
    // keeps negative waits from counting.
    double longest = 0;
    for (const SeedRun& run : runs) {
        for (const Payment& p : run.timeline.customers) longest = std::max(longest, p.wait);
        for (const Payment& p : run.timeline.cars) longest = std::max(longest, p.wait);
    }
    // At least 1 is passed on, so that runs without any wait still get an axis with some length.
    const std::vector<double> edges = svg::Ticks(std::max(longest, 1.0), 15);
    // Takes the distance between the first two edges as the width of every bin, so it relies on
    // evenly spaced ticks that start at 0. A single edge gives one bin of width 1.
    const double width = edges.size() > 1 ? edges[1] - edges[0] : 1;
    const std::size_t bins = std::max<std::size_t>(1, edges.size() - 1);
    std::vector<svg::Series> series;
    auto add = [&](const SeedRun& run, std::size_t i, const std::vector<Payment>& paid,
                   const char* who, bool dashed) {
        std::vector<double> waits;
        // Negative waits are left out of both the bins and the median. They could not be binned
        // anyway, as the cast to an unsigned index below needs a value that is not negative.
        for (const Payment& p : paid)
            if (p.wait >= 0) waits.push_back(p.wait);
        if (waits.empty()) return;
        std::vector<double> counts(bins, 0);
        // With edges 0, 20, 40, 60 the width is 20 and there are 3 bins: a wait of 47 goes to bin
        // 2. A wait of exactly 60 would give index 3, so it is held to the last bin.
        for (double w : waits) counts[std::min(bins - 1, static_cast<std::size_t>(w / width))] += 1;
        // Has a value here, because an empty `waits` has already returned.
        const std::optional<Spread> s = SpreadOf(waits);
        svg::Series one{fmt::format("{} {} (median {:.0f} s)", Label(run), who, s->median),
                        svg::SeedColour(static_cast<int>(i)),
                        {},
                        dashed,
                        true,
                        false};
        for (std::size_t b = 0; b < bins; ++b)
            one.points.emplace_back(static_cast<double>(b) * width, counts[b]);
        one.points.emplace_back(static_cast<double>(bins) * width, counts.back());
        series.push_back(std::move(one));
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        add(runs[i], i, runs[i].timeline.customers, "walk-ins", false);
        add(runs[i], i, runs[i].timeline.cars, "cars", true);
    }
    return svg::LinePlot(
        {"waits", fmt::format("Waiting from order to payment ({:g} s bins)", width),
         "wait (seconds)", "customers", edges.back(), 2, true},
        series, "none in this run");
}

std::string TimeLine(const std::vector<SeedRun>& runs, double minutes) {
    svg::Rows rows;
    // The order matters: the code below fills these lanes by index, 0 for purchases to 4 for
    // quests.
    std::vector<svg::Lane> lanes = {
        {"purchases", {}}, {"hires", {}}, {"upgrades", {}}, {"tutorial", {}}, {"quests", {}}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        rows.labels.push_back(Label(runs[i]));
        rows.colours.emplace_back(svg::SeedColour(static_cast<int>(i)));
        // The row number is the seed's place in `runs`, the same place its label and colour were
        // just pushed to.
        const int row = static_cast<int>(i);
        const SimTimeline& tl = runs[i].timeline;
        // Each mark carries a short text and a full sentence with seed, time and price. Stages and
        // quests are of other types with other fields, so they have their own loops below.
        auto events = [&](svg::Lane& lane, const std::vector<TimelineEvent>& list) {
            for (const TimelineEvent& e : list)
                lane.marks.push_back({row, e.t / 60.0, fmt::format("{} {}", e.name, e.price),
                                      fmt::format("{} at {}: {} for {} coins", Label(runs[i]),
                                                  Clock(e.t), e.name, e.price)});
        };
        events(lanes[0], tl.purchases);
        events(lanes[1], tl.hires);
        events(lanes[2], tl.upgrades);
        for (const StageEntered& s : tl.stages)
            lanes[3].marks.push_back(
                {row, s.t / 60.0, fmt::format("{}", s.stage),
                 fmt::format("{} at {}: tutorial stage {}", Label(runs[i]), Clock(s.t), s.stage)});
        for (const QuestClaim& q : tl.quests)
            lanes[4].marks.push_back({row, q.t / 60.0, fmt::format("+{}", q.reward),
                                      fmt::format("{} at {}: quest \"{}\" claimed, +{} coins",
                                                  Label(runs[i]), Clock(q.t), q.name, q.reward)});
    }
    return svg::TimelinePlot({"timeline", "Time line: purchases, hires, upgrades, tutorial, quests",
                              "game time (minutes)", "one row a seed", minutes, 0},
                             rows, lanes, "none in this run");
}

// Always gives three cells, dashes included, so that a row keeps to the table's six columns.
// `show` sets the unit, as in Clock for times or Percent for shares.
std::string SpreadCells(const std::optional<Spread>& s, std::string (*show)(double)) {
    if (!s) return "<td>-</td><td>-</td><td>-</td>";
    return fmt::format("<td>{}</td><td>{}</td><td>{}</td>", show(s->median), show(s->min),
                       show(s->max));
}

// Halves round away from zero, so a median of 2.5 customers shows as 3.
std::string Whole(double v) { return fmt::format("{}", std::llround(v)); }
std::string Percent(double v) { return fmt::format("{:.1f} %", v * 100); }

std::string Table(const std::vector<SeedRun>& runs) {
    std::string out =
        "<table class=\"figures\">\n<caption>Over the seeds (game time as minutes:seconds)"
        "</caption>\n<thead><tr><th>what</th><th>price</th><th>bought in</th><th>median</th>"
        "<th>min</th><th>max</th></tr></thead>\n<tbody>\n";
    const std::size_t n = runs.size();
    // "bought in" reads as "2 of 3": the seeds that reached the building, then all seeds. The
    // times beside it cover just those that did, so a low median with a low count is no sign of a
    // fast start in general.
    for (const ChainRow& row : ChainRows(runs))
        out +=
            fmt::format("<tr><td>time to {}</td><td>{}</td><td>{} of {}</td>{}</tr>\n",
                        svg::Escape(row.building.name), row.building.price,
                        row.seconds ? row.seconds->count : 0, n, SpreadCells(row.seconds, Clock));
    out += fmt::format("<tr><td>total earned (coins)</td><td></td><td></td>{}</tr>\n",
                       SpreadCells(SpreadOver(runs, EarnedOf), Whole));
    out += fmt::format("<tr><td>walk-in customers served</td><td></td><td></td>{}</tr>\n",
                       SpreadCells(SpreadOver(runs, ServedOf), Whole));
    out += fmt::format("<tr><td>idle share of the bot's time</td><td></td><td></td>{}</tr>\n",
                       SpreadCells(SpreadOver(runs, IdleOf), Percent));
    return out + "</tbody>\n</table>\n";
}

// Rows go seed by seed and, within a seed, by kind: its purchases, then hires, then upgrades. They
// are not merged by time.
std::string EventsTable(const std::vector<SeedRun>& runs) {
    std::string out =
        "<table class=\"events\">\n<caption>Every purchase, hire and upgrade</caption>\n"
        "<thead><tr><th>seed</th><th>at</th><th>what</th><th>name</th><th>price</th></tr>"
        "</thead>\n<tbody>\n";
    // Set by any row of any seed. If it is still false at the end, one cell across all five
    // columns says so in place of an empty table body.
    bool any = false;
    for (const SeedRun& run : runs) {
        auto rows = [&](const std::vector<TimelineEvent>& list, const char* what) {
            for (const TimelineEvent& e : list) {
                out += fmt::format(
                    "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n", run.seed,
                    Clock(e.t), what, svg::Escape(e.name), e.price);
                any = true;
            }
        };
        rows(run.timeline.purchases, "purchase");
        rows(run.timeline.hires, "hire");
        rows(run.timeline.upgrades, "upgrade");
    }
    if (!any) out += "<tr><td colspan=\"5\">none in this run</td></tr>\n";
    return out + "</tbody>\n</table>\n";
}

// The class names must match those in the markup: `none` is set by ReportPage, and the rules under
// svg.plot apply to the plots put into the page.
const char* kStyle =
    R"(body{font-family:sans-serif;margin:1em auto;max-width:760px;padding:0 8px;color:#222}
h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.5em}
svg.plot{width:100%;height:auto;display:block;margin:0.5em 0 1.5em}
svg.plot text{font-size:12px;fill:#222}svg.plot .title{font-size:15px;font-weight:bold}
svg.plot .axis line{stroke:#444}svg.plot .grid{stroke:#ddd}svg.plot .empty{fill:#888;font-style:italic}
svg.plot .mark{font-size:10px}svg.plot .lane{font-weight:bold}
table{border-collapse:collapse;width:100%;font-size:0.9em;margin:0.5em 0 1.5em}
th,td{border:1px solid #ccc;padding:2px 6px;text-align:right}th:first-child,td:first-child{text-align:left}
caption{text-align:left;font-weight:bold;padding:4px 0}.none{font-weight:bold}
@media print{body{max-width:none}svg.plot,table{page-break-inside:avoid}})";

}  // namespace

// Sums the seconds of all jobs and divides idle by that sum: 60 s of work and 20 s idle give 20 /
// 80 = 0.25. Entries that are no numbers are skipped. A bot with no "idle" entry gets 0, not an
// empty result; a sum of 0 gives empty, which also avoids dividing by it.
std::optional<double> IdleShare(const json& summary) {
    const auto bot = summary.find("bot");
    if (bot == summary.end() || !bot->is_object()) return std::nullopt;
    const auto seconds = bot->find("seconds");
    if (seconds == bot->end() || !seconds->is_object()) return std::nullopt;
    double all = 0, idle = 0;
    for (const auto& [job, s] : seconds->items()) {
        if (!s.is_number()) continue;
        all += s.get<double>();
        if (job == "idle") idle = s.get<double>();
    }
    if (all <= 0) return std::nullopt;
    return idle / all;
}

// Keys stay in place when a value is missing and hold null, so scripts can read every seed alike.
// The minutes here are those of the setup, not the rounded axis length that the page uses.
json ReportJson(const ReportSetup& setup, const std::vector<SeedRun>& runs) {
    json seeds = json::array();
    for (const SeedRun& run : runs) {
        const std::optional<double> idle = IdleShare(run.summary);
        seeds.push_back({{"seed", run.seed},
                         {"summary", run.summary},
                         {"timeline", run.timeline.ToJson()},
                         {"idle_share", idle ? json(*idle) : json()}});
    }
    json chain = json::array();
    for (const ChainRow& row : ChainRows(runs))
        chain.push_back({{"id", row.building.id},
                         {"name", row.building.name},
                         {"price", row.building.price},
                         {"bought_in", row.seconds ? row.seconds->count : 0},
                         {"seconds", SpreadJson(row.seconds)}});
    return {{"minutes", setup.minutes},
            {"scene", setup.scene.empty() ? json() : json(setup.scene)},
            {"bot", setup.bot},
            {"seeds", seeds},
            {"table",
             {{"chain", chain},
              {"coins_earned", SpreadJson(SpreadOver(runs, EarnedOf))},
              {"customers_served", SpreadJson(SpreadOver(runs, ServedOf))},
              {"idle_share", SpreadJson(SpreadOver(runs, IdleOf))}}}};
}

std::string ReportPage(const ReportSetup& setup, const std::vector<SeedRun>& runs) {
    // Worked out once and passed to each plot over game time, so that their axes line up.
    const double minutes = Minutes(setup, runs);
    std::string seeds;
    for (const SeedRun& run : runs) seeds += (seeds.empty() ? "" : ", ") + std::to_string(run.seed);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
        "<title>Cafe balance report</title>\n<style>";
    // Appended as it is, not through fmt::format, which would read the braces of the CSS as fields
    // to fill in.
    page += kStyle;
    page += "</style>\n</head>\n<body>\n<h1>Cafe balance report</h1>\n";
    page += fmt::format("<p>{} game minutes of {}, {}; {} {} ({}), each in its own colour.</p>\n",
                        minutes,
                        setup.scene.empty() ? std::string("the cafe") : svg::Escape(setup.scene),
                        setup.bot ? "played by the bot" : "with nobody playing", runs.size(),
                        runs.size() == 1 ? "seed" : "seeds", seeds);
    if (NothingBought(runs))
        page += fmt::format("<p class=\"none\">Nothing was bought in this run{}.</p>\n",
                            runs.size() > 1 ? " (in any seed)" : "");
    page += "<h2>Figures</h2>\n" + Table(runs);
    page += "<h2>Money</h2>\n" + CoinsPlot(runs, minutes) + EarnedPlot(runs, minutes);
    page += "<h2>What happened when</h2>\n" + TimeLine(runs, minutes) + EventsTable(runs);
    page += "<h2>Customers</h2>\n" + ServedPlot(runs, minutes, false) +
            ServedPlot(runs, minutes, true) + WaitsPlot(runs);
    page += "</body>\n</html>\n";
    return page;
}

// Just the last extension is swapped: "r.v2.html" gives "r.v2.json", and a name without one gains
// ".json".
std::string ReportJsonPath(const std::string& pagePath) {
    return fs::path(pagePath).replace_extension(".json").string();
}

namespace {
// Beside the file first, then renamed over it: a failed write leaves what was there whole.
std::string WriteWhole(const std::string& path, const std::string& text) {
    // In the same directory as the target, since a rename cannot cross from one file system to
    // another.
    const std::string next = path + ".part";
    {
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes buffered text out before the check. Without it a full disk might show up only in
        // the destructor, where the error would be lost. The enclosing block then closes the file
        // before the rename.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(next, ec);
            return fmt::format("cannot write {}", path);
        }
    }
    std::error_code ec;
    fs::rename(next, path, ec);
    if (ec) {
        fs::remove(next, ec);
        return fmt::format("cannot write {}: {}", path, ec.message());
    }
    return {};
}
}  // namespace

// The page goes first. If it cannot be written the JSON is not tried; if the JSON fails, the new
// page is already in place.
std::string WriteReport(const std::string& pagePath, const ReportSetup& setup,
                        const std::vector<SeedRun>& runs) {
    const std::string jsonPath = ReportJsonPath(pagePath);
    // A page named "r.json" would have its own JSON written over it, so that name is turned down
    // before anything is written.
    if (jsonPath == pagePath)
        return fmt::format("the report {} needs a name other than .json (its figures go there)",
                           pagePath);
    std::string problem = WriteWhole(pagePath, ReportPage(setup, runs));
    if (!problem.empty()) return problem;
    return WriteWhole(jsonPath, ReportJson(setup, runs).dump(1) + "\n");
}

}  // namespace cafe::app

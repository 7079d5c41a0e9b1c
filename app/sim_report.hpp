#pragma once
// The balance report of `cafe sim --report`: one self-contained HTML page (inline CSS and
// SVG, no script, no network) with every seed's run overlaid in its own colour: the coins over
// game time and per game minute, a time line of purchases, hires, upgrades, tutorial stages and
// quest rewards, customers served per minute per hall and per car, their waits from order to
// payment as a distribution, and a table of the times to each building of the chain, the money
// earned and the bot's idle share over the seeds. The same figures go into one JSON file
// beside the page (out/r.html, out/r.json), for scripts that compare runs.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sim_timeline.hpp"

namespace cafe::app {

// One seed's run: its summary as `cafe sim --json` prints it, and its time line. (The check
// sees a throwing member in the implicit move; a failed allocation there ends the run anyway.)
struct SeedRun {  // NOLINT(bugprone-exception-escape)
    std::uint64_t seed = 1;
    nlohmann::json summary;
    SimTimeline timeline;
};

struct ReportSetup {
    double minutes = 0;
    std::string scene;  // as given to --scene; empty: the cafe
    bool bot = false;
};

// The share of the bot's game time spent idle (its "idle" job over all its jobs' seconds);
// empty when the run had no bot or it spent no time at all.
std::optional<double> IdleShare(const nlohmann::json& summary);

nlohmann::json ReportJson(const ReportSetup& setup, const std::vector<SeedRun>& runs);
std::string ReportPage(const ReportSetup& setup, const std::vector<SeedRun>& runs);

// "out/r.html" -> "out/r.json".
std::string ReportJsonPath(const std::string& pagePath);
// Writes the page and its JSON, each in full before it replaces a file of that name; the
// reason when either cannot be written, else "".
std::string WriteReport(const std::string& pagePath, const ReportSetup& setup,
                        const std::vector<SeedRun>& runs);

}  // namespace cafe::app

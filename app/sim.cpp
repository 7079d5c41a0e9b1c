/*
 * Plays the cafe headless for a fixed number of frames and prints a summary, or, when a report is
 * asked for, starts one child process per seed and gathers their results into a page.
 * RunSimCommand checks the options, then builds the observers, the watched store and the session,
 * and in each frame lets bot, engine and observers take their turns before the observers fill the
 * figures. RunReport starts the same command with --json and --timeline and parses what it prints,
 * so the JSON written here is also the format between the processes. A refused option or scene
 * returns 2, a content or report failure 1.
 */
#include "app/sim.hpp"

#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/bot.hpp"
#include "app/progress_bar.hpp"
#include "app/sim_ads.hpp"
#include "app/sim_figures.hpp"
#include "app/sim_report.hpp"
#include "app/sim_seeds.hpp"
#include "app/sim_timeline.hpp"
#include "app/watched_store.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/service_settings.hpp"
#include "game/progression/tutorial.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe::app {

namespace {

using Clock = std::chrono::steady_clock;

// Fractional seconds, so 1500 ms gives 1.5; the frame loop multiplies by 1e6 to get microseconds.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The high-water mark of the whole process, start-up and scene loading included, not just the
// frames played. A maximum of 204800 kilobytes gives 200.0; a failed query gives 0.
double PeakMemoryMb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Filled after the last frame, except frameUsMax, which the loop raises as it goes. The frameUs
// values cover the engine's Frame() alone, while wallSeconds also holds the time spent in the bot,
// the observers and the progress lines.
struct Summary {
    double gameSeconds = 0, wallSeconds = 0, speed = 0;
    std::uint64_t frames = 0;
    double frameUsMean = 0, frameUsMax = 0;
    SimFigures figures;
    double rssMb = 0;
    std::vector<BotFigure> botReport;
};

// Measurements to the digits that mean something, so the JSON reads as the text does.
double Round(double v, int digits) {
    // With 3 digits the scale is 1000: 12.34567 becomes 12345.67, rounds to 12346 and comes back
    // as 12.346.
    const double scale = std::pow(10.0, digits);
    return std::round(v * scale) / scale;
}

// A figure that no observer reported becomes null, which keeps it apart from a real count of 0.
nlohmann::json Figure(const std::optional<long long>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json();
}
std::string FigureText(const std::optional<long long>& v) {
    return v ? std::to_string(*v) : "- (not reported)";
}

// Every key but "bot" is present even when its figure is empty. RunReport looks up some of them by
// name with a null default, so renaming one here would make its seed lines print null without any
// error.
nlohmann::json SummaryJson(const Summary& s) {
    nlohmann::json j = {
        {"game_seconds", Round(s.gameSeconds, 3)},
        {"wall_seconds", Round(s.wallSeconds, 6)},
        {"speed", Round(s.speed, 1)},
        {"frames", s.frames},
        {"frame_us_mean", Round(s.frameUsMean, 3)},
        {"frame_us_max", Round(s.frameUsMax, 3)},
        {"coins", Figure(s.figures.coins)},
        {"coins_earned", Figure(s.figures.coinsEarned)},
        {"customers_paid", Figure(s.figures.customersPaid)},
        {"buildings_bought", Figure(s.figures.buildingsBought)},
        {"tutorial_stage", Figure(s.figures.tutorialStage)},
        {"tutorial_done_at", s.figures.tutorialDoneAt
                                 ? nlohmann::json(Round(*s.figures.tutorialDoneAt, 3))
                                 : nlohmann::json()},
        {"quests_claimed", Figure(s.figures.questsClaimed)},
        {"cars_paid", Figure(s.figures.carsPaid)},
        {"all_bought_at", s.figures.allBoughtAt ? nlohmann::json(Round(*s.figures.allBoughtAt, 3))
                                                : nlohmann::json()},
        {"pizzas_sliced", Figure(s.figures.pizzasSliced)},
        {"bottles_sold", Figure(s.figures.bottlesSold)},
        {"workers_hired", Figure(s.figures.workersHired)},
        {"worker_upgrades", Figure(s.figures.workerUpgrades)},
        {"ads_shown", Figure(s.figures.adsShown)},
        {"ads_rewarded", Figure(s.figures.adsRewarded)},
        {"boosters_taken", Figure(s.figures.boostersTaken)},
        {"bonuses_taken", Figure(s.figures.bonusesTaken)},
        {"analytics",
         s.figures.analytics ? nlohmann::json(*s.figures.analytics) : nlohmann::json()},
        {"rss_mb", Round(s.rssMb, 1)},
    };
    // Left out entirely when there was no bot or it reported nothing. Figures sharing a name would
    // overwrite each other, so the names need to be distinct.
    if (!s.botReport.empty()) {
        nlohmann::json bot = nlohmann::json::object();
        for (const BotFigure& f : s.botReport) bot[f.name] = f.value;
        j["bot"] = bot;
    }
    return j;
}

// The indent of -1 keeps the object on one line, which ReadSeedRun relies on. The replace handler
// swaps invalid UTF-8 for a replacement character; the default one would throw and lose the
// summary.
void PrintJson(const nlohmann::json& j) {
    fmt::print("{}\n", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The game time so far, as one line on the progress pipe a parent `cafe sim --report` reads.
void TellProgress(int fd, double seconds) {
    if (fd < 0) return;
    const std::string line = fmt::format("{:.3f}\n", seconds);
    // A parent gone away (or a descriptor that is no pipe) only ends the telling.
    if (write(fd, line.data(), line.size()) < 0) return;
}

// One seed's summary and time line, out of what its process printed.
std::optional<SeedRun> ReadSeedRun(const SeedProcess& child, std::string& problem) {
    // Only the last line is parsed, so a child may print other lines before it. For
    // "note\n{...}\n", end is the closing brace and begin the newline after "note", which leaves
    // "{...}\n"; the parser skips the trailing newline. With a single line rfind finds nothing and
    // the text is taken from its start.
    try {
        const std::size_t end = child.out.find_last_not_of('\n');
        const std::size_t begin = end == std::string::npos ? 0 : child.out.rfind('\n', end);
        const std::string line = child.out.substr(begin == std::string::npos ? 0 : begin + 1);
        nlohmann::json summary = nlohmann::json::parse(line);
        SeedRun run;
        run.seed = child.seed;
        // A missing "timeline" key throws here and ends in the catch below as a problem text. The
        // key is erased afterwards, so the summary keeps the figures without a second copy of the
        // time line.
        run.timeline = SimTimeline::FromJson(summary.at("timeline"));
        summary.erase("timeline");
        run.summary = std::move(summary);
        return run;
    } catch (const nlohmann::json::exception& e) {
        problem = fmt::format("seed {} gave no summary to read ({})", child.seed, e.what());
        return std::nullopt;
    }
}

// `cafe sim --report`: every seed in a process of its own, then the page and its JSON.
int RunReport(const SimOptions& options) {
    namespace fs = std::filesystem;
    // All refusals come before the first process starts, so a mistyped path does not cost a full
    // set of runs.
    if (options.seeds < 1 || options.seeds > 10000) {
        fmt::print(stderr, "cafe sim: --seeds is from 1 to 10000\n");
        return 2;
    }
    if (options.jobs < 0) {
        fmt::print(stderr, "cafe sim: --jobs is 1 or more\n");
        return 2;
    }
    if (!options.store.save.empty()) {
        fmt::print(stderr,
                   "cafe sim: a report plays every seed from a fresh store in memory; leave out "
                   "--save\n");
        return 2;
    }
    const fs::path page(options.report);
    // A bare name such as "report.html" has no parent path, so the current folder is the one
    // checked. The error_code overloads make a path that cannot be examined count as no folder
    // instead of throwing.
    const fs::path folder = page.has_parent_path() ? page.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || fs::is_directory(page, ec)) {
        fmt::print(stderr, "cafe sim: cannot write the report {}: {}\n", options.report,
                   fs::is_directory(page, ec)
                       ? "it is a folder"
                       : "its folder " + folder.string() + " does not exist");
        return 2;
    }
    // The page and its figures are two files; if both had the same path, one would overwrite the
    // other.
    if (ReportJsonPath(options.report) == options.report) {
        fmt::print(stderr, "cafe sim: the report {} needs a name that does not end in .json\n",
                   options.report);
        return 2;
    }

    // Each child plays in memory, so seeds running at once share no save. The minutes are
    // formatted with the shortest digits that read back as the same double, so a child computes
    // its frame count from the exact value given here.
    SeedRunPlan plan;
    plan.args = {"sim",    "--memory",   "--minutes",     fmt::format("{}", options.minutes),
                 "--json", "--timeline", "--progress-fd", std::to_string(kProgressFd)};
    if (options.bot) plan.args.emplace_back("--bot");
    if (!options.scene.empty()) {
        plan.args.emplace_back("--scene");
        plan.args.push_back(options.scene);
    }
    if (!options.ads.empty()) {
        plan.args.emplace_back("--ads");
        plan.args.push_back(options.ads);
    }
    // Consecutive seeds: --seed 5 with --seeds 3 plays 5, 6 and 7.
    for (int i = 0; i < options.seeds; ++i)
        plan.seeds.push_back(options.seed + static_cast<std::uint64_t>(i));
    // Never more processes than seeds: 8 jobs for 3 seeds become 3. A value of 0 takes
    // DefaultJobs() first and is capped the same way.
    plan.jobs = std::min(options.jobs > 0 ? options.jobs : DefaultJobs(), options.seeds);
    plan.secondsEach = options.minutes * 60.0;
    // The progress goes to standard error and only when that is a terminal, so redirected output
    // holds no bar.
    plan.showProgress = isatty(STDERR_FILENO) == 1;

    const auto start = Clock::now();
    const std::vector<SeedProcess> children = RunSeedProcesses(plan);
    // Every failure is printed, but the first failing child in the list decides the code: exits 1
    // then 2 return 1, and 2 then 1 return 2. A single failure means no page is written.
    int code = 0;
    for (const SeedProcess& child : children)
        if (!child.ok() && !child.stopped) {
            fmt::print(stderr, "cafe sim: {}\n", child.Failure());
            code = code != 0 ? code : (child.exitCode == 2 ? 2 : 1);
        }
    if (code != 0) return code;

    std::vector<SeedRun> runs;
    // One unreadable summary gives up the whole report, so the page never covers fewer seeds than
    // were asked for unnoticed.
    for (const SeedProcess& child : children) {
        std::string problem;
        std::optional<SeedRun> run = ReadSeedRun(child, problem);
        if (!run) {
            fmt::print(stderr, "cafe sim: {}\n", problem);
            return 1;
        }
        runs.push_back(std::move(*run));
    }
    ReportSetup setup{options.minutes, options.scene, options.bot};
    if (const std::string problem = WriteReport(options.report, setup, runs); !problem.empty()) {
        fmt::print(stderr, "cafe sim: {}\n", problem);
        return 1;
    }
    fmt::print("report            {} ({} {}, {} at once, {:.1f} s)\n", options.report, runs.size(),
               runs.size() == 1 ? "seed" : "seeds", plan.jobs, Seconds(Clock::now() - start));
    fmt::print("figures           {}\n", ReportJsonPath(options.report));
    // The values are dumped as JSON, so a figure nobody reported shows as null.
    for (const SeedRun& run : runs)
        fmt::print("seed {:<12} coins {}, earned {}, customers {}, bought {}\n", run.seed,
                   run.summary.value("coins", nlohmann::json()).dump(),
                   run.summary.value("coins_earned", nlohmann::json()).dump(),
                   run.summary.value("customers_paid", nlohmann::json()).dump(),
                   run.summary.value("buildings_bought", nlohmann::json()).dump());
    return 0;
}

// The same figures for a reader, with empty ones spelled out as a dash and a reason. The analytics
// counts and the time line appear only in the JSON.
void PrintText(const Summary& s) {
    fmt::print("game seconds      {:.1f}\n", s.gameSeconds);
    fmt::print("wall seconds      {:.3f}\n", s.wallSeconds);
    fmt::print("speed             {:.0f}x\n", s.speed);
    fmt::print("frames            {}\n", s.frames);
    fmt::print("frame cost        mean {:.1f} us, max {:.1f} us\n", s.frameUsMean, s.frameUsMax);
    fmt::print("coins             {}\n", FigureText(s.figures.coins));
    fmt::print("coins earned      {}\n", FigureText(s.figures.coinsEarned));
    fmt::print("customers paid    {}\n", FigureText(s.figures.customersPaid));
    fmt::print("buildings bought  {}\n", FigureText(s.figures.buildingsBought));
    fmt::print("tutorial stage    {}\n", s.figures.tutorialStage
                                             ? std::to_string(*s.figures.tutorialStage)
                                             : std::string("- (no tutorial)"));
    // Three cases: a finish time prints as "95.5 s"; a known stage without a time means not
    // finished; neither means the scene has no tutorial.
    fmt::print("tutorial done at  {}\n",
               s.figures.tutorialDoneAt  ? fmt::format("{:.1f} s", *s.figures.tutorialDoneAt)
               : s.figures.tutorialStage ? std::string("- (not finished)")
                                         : std::string("- (no tutorial)"));
    fmt::print("quests claimed    {}\n", FigureText(s.figures.questsClaimed));
    fmt::print("cars paid         {}\n", FigureText(s.figures.carsPaid));
    fmt::print("all bought at     {}\n", s.figures.allBoughtAt
                                             ? fmt::format("{:.1f} s", *s.figures.allBoughtAt)
                                             : std::string("- (not all)"));
    fmt::print("pizzas sliced     {}\n", FigureText(s.figures.pizzasSliced));
    fmt::print("bottles sold      {}\n", FigureText(s.figures.bottlesSold));
    fmt::print("workers hired     {}\n", FigureText(s.figures.workersHired));
    fmt::print("worker upgrades   {}\n", FigureText(s.figures.workerUpgrades));
    fmt::print("ads shown         {}\n", FigureText(s.figures.adsShown));
    fmt::print("ads rewarded      {}\n", FigureText(s.figures.adsRewarded));
    fmt::print("boosters taken    {}\n", FigureText(s.figures.boostersTaken));
    fmt::print("bonuses taken     {}\n", FigureText(s.figures.bonusesTaken));
    fmt::print("peak memory       {:.1f} MB\n", s.rssMb);
    for (const BotFigure& f : s.botReport) fmt::print("bot: {:<12} {}\n", f.name, f.text);
}

}  // namespace

int RunSimCommand(const SimOptions& options) {
    // Written as a negated >= so that NaN, for which every comparison is false, is refused too; a
    // plain "< 0" would let it through to the frame count.
    if (!(options.minutes >= 0) || options.minutes > 100000) {
        fmt::print(stderr, "cafe sim: --minutes is from 0 to 100000\n");
        return 2;
    }
    // Only the wording can be checked this early. Whether the running services can obey it is
    // known once the session exists, so ApplyAdsOption checks again there.
    if (const std::string problem = AdsOptionProblem(options.ads); !problem.empty()) {
        fmt::print(stderr, "cafe sim: {}\n", problem);
        return 2;
    }
    if (!options.report.empty()) {
        // This bot is made only to see that one exists and is dropped at once; each child makes
        // its own. Without the check every seed would fail with the same message.
        if (options.bot && !MakeBot()) {
            fmt::print(stderr, "cafe sim: no bot is built in this version; run without --bot\n");
            return 2;
        }
        return RunReport(options);
    }
    if (options.seeds != 1) {
        fmt::print(stderr, "cafe sim: --seeds is for --report (one page over the seeds)\n");
        return 2;
    }
    std::unique_ptr<Bot> bot;
    if (options.bot) {
        bot = MakeBot();
        if (!bot) {
            fmt::print(stderr, "cafe sim: no bot is built in this version; run without --bot\n");
            return 2;
        }
    }
    engine::Log::SetEcho(options.log);

    // A run plays in memory unless a save is named: a bot run never touches the player's own.
    StoreOptions storeOptions = options.store;
    // The adjusted copy goes to both OpenStore and ServicesFor, so the store and the services
    // agree on whether the run is in memory.
    if (storeOptions.save.empty()) storeOptions.memory = true;
    // Made before the session, so they outlive the writes of the scene's teardown.
    SimTimeline timeline;
    // Observers are called in list order, so in Fill a later one overwrites a figure that an
    // earlier one set.
    std::vector<std::unique_ptr<SimObserver>> observers = MakeSimObservers();
    if (options.timeline) observers.push_back(std::make_unique<TimelineRecorder>(timeline));
    observers.push_back(std::make_unique<AdFigures>());
    auto watched = std::make_unique<WatchedStore>(OpenStore(storeOptions));
    // Taken before the pointer moves into the session, which then owns the store; the reference is
    // valid only while the session lives.
    WatchedStore& store = *watched;
    try {
        Session session(std::move(watched), ServicesFor(storeOptions), options.seed);
        engine::Engine& e = session.engine();
        // Told before the scene starts, so its ad manager finds the video as the run has it.
        if (const std::string problem = ApplyAdsOption(options.ads); !problem.empty()) {
            fmt::print(stderr, "cafe sim: {}\n", problem);
            return 2;
        }
        if (!OpenSceneOption(session, options.scene, "cafe sim")) return 2;

        // Set after the scene's start steps, so what they write reaches no observer and starting
        // coins are not counted as earned.
        store.SetListener([&observers](const std::string& key,
                                       const std::optional<engine::StoreValue>& before,
                                       const engine::StoreValue& after) {
            for (auto& o : observers) o->StoreWritten(key, before, after);
        });
        // The observers begin before the bot, so whatever it does in its own Begin already reaches
        // them.
        for (auto& o : observers) o->Begin(e);
        if (bot) bot->Begin(e);

        // As a float, 1/60 is slightly too large, so 10 minutes divide to just under 36000 frames;
        // llround below gives 36000 where truncation would lose one.
        const float frameTime = e.fixedFrameTime().value_or(kDefaultFrameTime);
        // Counted in frames of unscaled time, so a run whose game stands still (a video at
        // time scale 0) still ends.
        const auto frames =
            static_cast<std::uint64_t>(std::llround(options.minutes * 60.0 / frameTime));
        const double total = options.minutes * 60.0;
        ProgressBar bar(isatty(STDERR_FILENO) == 1);
        Summary s;
        double frameSum = 0;
        const auto start = Clock::now();
        for (std::uint64_t i = 0; i < frames; ++i) {
            if (bot) bot->BeforeFrame(e);
            // The clock is read right around Frame(), which keeps the bot and the observers out of
            // the frame cost.
            const auto before = Clock::now();
            e.Frame();
            const double us = Seconds(Clock::now() - before) * 1e6;
            frameSum += us;
            s.frameUsMax = std::max(s.frameUsMax, us);
            for (auto& o : observers) o->AfterFrame(e);
            // True for frames 0, 256, 512 and so on, about every 4.3 game seconds at 60 frames a
            // second, so reporting hardly weighs on the speed measured.
            if ((i & 255) == 0) {
                TellProgress(options.progressFd, e.clock().unscaledTime);
                const double wall = Seconds(Clock::now() - start);
                // The bar's position uses unscaled time, as the frame count does; the speed beside
                // it uses scaled game time.
                bar.Show(e.clock().unscaledTime, total, wall > 0 ? e.clock().time / wall : 0);
            }
        }
        bar.Clear();
        s.wallSeconds = Seconds(Clock::now() - start);
        s.frames = frames;
        // Scaled time, so it falls short of the minutes asked for when the game stood still during
        // the run.
        s.gameSeconds = e.clock().time;
        s.speed = s.wallSeconds > 0 ? s.gameSeconds / s.wallSeconds : 0;
        // --minutes 0 plays no frames, and the mean is then 0 instead of a division by zero.
        s.frameUsMean = frames ? frameSum / static_cast<double>(frames) : 0;
        // Must happen while the session is alive, since observers may look into its scene, as
        // AdFigures does.
        for (auto& o : observers) o->Fill(e, s.figures);
        if (bot) s.botReport = bot->Report();
        s.rssMb = PeakMemoryMb();
        if (options.json) {
            nlohmann::json j = SummaryJson(s);
            if (options.timeline) j["timeline"] = timeline.ToJson();
            PrintJson(j);
        } else
            PrintText(s);
        return 0;
    } catch (const engine::ContentError& err) {
        // Reached when the build list or a scene file cannot be read. The session is already
        // destroyed by then, while the observers and the time line still exist.
        fmt::print(stderr, "cafe sim: content error: {}\n", err.what());
        return 1;
    }
}

}  // namespace cafe::app

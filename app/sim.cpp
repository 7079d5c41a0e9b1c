#include "app/sim.hpp"

#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/bot.hpp"
#include "app/sim_figures.hpp"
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

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double PeakMemoryMb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// A one-line bar on standard error, redrawn a few times a second.
class ProgressBar {
  public:
    explicit ProgressBar(bool shown) : shown_(shown) {}
    void Show(double done, double total, double speed) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        const double part = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 1.0;
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(part * kWidth);
        fmt::print(stderr, "\r[{}{}] {:3.0f}%  {:.1f}/{:.1f} game min  {:.0f}x ",
                   std::string(filled, '#'), std::string(kWidth - filled, '.'), part * 100,
                   done / 60, total / 60, speed);
        std::fflush(stderr);
    }
    void Clear() {
        if (shown_) fmt::print(stderr, "\r\033[K");
    }

  private:
    bool shown_;
    Clock::time_point last_{};
};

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
    const double scale = std::pow(10.0, digits);
    return std::round(v * scale) / scale;
}

nlohmann::json Figure(const std::optional<long long>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json();
}
std::string FigureText(const std::optional<long long>& v) {
    return v ? std::to_string(*v) : "- (not reported)";
}

void PrintJson(const Summary& s) {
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
        {"pizzas_sliced", Figure(s.figures.pizzasSliced)},
        {"bottles_sold", Figure(s.figures.bottlesSold)},
        {"rss_mb", Round(s.rssMb, 1)},
    };
    if (!s.botReport.empty()) {
        nlohmann::json bot = nlohmann::json::object();
        for (const BotFigure& f : s.botReport) bot[f.name] = f.value;
        j["bot"] = bot;
    }
    fmt::print("{}\n", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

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
    fmt::print("tutorial done at  {}\n",
               s.figures.tutorialDoneAt  ? fmt::format("{:.1f} s", *s.figures.tutorialDoneAt)
               : s.figures.tutorialStage ? std::string("- (not finished)")
                                         : std::string("- (no tutorial)"));
    fmt::print("quests claimed    {}\n", FigureText(s.figures.questsClaimed));
    fmt::print("pizzas sliced     {}\n", FigureText(s.figures.pizzasSliced));
    fmt::print("bottles sold      {}\n", FigureText(s.figures.bottlesSold));
    fmt::print("peak memory       {:.1f} MB\n", s.rssMb);
    for (const BotFigure& f : s.botReport) fmt::print("bot: {:<12} {}\n", f.name, f.text);
}

}  // namespace

int RunSimCommand(const SimOptions& options) {
    if (!(options.minutes >= 0) || options.minutes > 100000) {
        fmt::print(stderr, "cafe sim: --minutes is from 0 to 100000\n");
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
    if (storeOptions.save.empty()) storeOptions.memory = true;
    // Made before the session, so they outlive the writes of the scene's teardown.
    std::vector<std::unique_ptr<SimObserver>> observers = MakeSimObservers();
    auto watched = std::make_unique<WatchedStore>(OpenStore(storeOptions));
    WatchedStore& store = *watched;
    try {
        Session session(std::move(watched), ServicesFor(storeOptions), options.seed);
        engine::Engine& e = session.engine();
        if (!OpenSceneOption(session, options.scene, "cafe sim")) return 2;

        store.SetListener([&observers](const std::string& key,
                                       const std::optional<engine::StoreValue>& before,
                                       const engine::StoreValue& after) {
            for (auto& o : observers) o->StoreWritten(key, before, after);
        });
        for (auto& o : observers) o->Begin(e);
        if (bot) bot->Begin(e);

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
            const auto before = Clock::now();
            e.Frame();
            const double us = Seconds(Clock::now() - before) * 1e6;
            frameSum += us;
            s.frameUsMax = std::max(s.frameUsMax, us);
            for (auto& o : observers) o->AfterFrame(e);
            if ((i & 255) == 0) {
                const double wall = Seconds(Clock::now() - start);
                bar.Show(e.clock().unscaledTime, total, wall > 0 ? e.clock().time / wall : 0);
            }
        }
        bar.Clear();
        s.wallSeconds = Seconds(Clock::now() - start);
        s.frames = frames;
        s.gameSeconds = e.clock().time;
        s.speed = s.wallSeconds > 0 ? s.gameSeconds / s.wallSeconds : 0;
        s.frameUsMean = frames ? frameSum / static_cast<double>(frames) : 0;
        for (auto& o : observers) o->Fill(e, s.figures);
        if (bot) s.botReport = bot->Report();
        s.rssMb = PeakMemoryMb();
        if (options.json)
            PrintJson(s);
        else
            PrintText(s);
        return 0;
    } catch (const engine::ContentError& err) {
        fmt::print(stderr, "cafe sim: content error: {}\n", err.what());
        return 1;
    }
}

}  // namespace cafe::app

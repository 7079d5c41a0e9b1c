// The window front end of `cafe play`: a portrait window, the session of sim and script, and
// the loop that feeds the window's input to the engine, runs one engine frame (whose fixed
// steps keep the logic at its own rate, whatever the frame rate) and draws the scene as it
// then is. It registers itself with SetPlayFrontEnd when the build has a window.
#ifdef CAFE_HAVE_RENDER

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bot.hpp"
#include "app/play.hpp"
#include "app/play_escape.hpp"
#include "app/play_video.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/local_ads.hpp"
#include "engine/services/service_settings.hpp"
#include "engine/services/services.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/screen.hpp"
#include "render/frame_times.hpp"
#include "render/help_card.hpp"
#include "render/input_bridge.hpp"
#include "render/renderer.hpp"
#include "render/renderer_bakes.hpp"
#include "render/scene_view.hpp"
#include "render/video_overlay.hpp"
#include "render/window.hpp"

namespace cafe::app {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    // Milliseconds from the start of the window front end until the window was open, the
    // renderer made (font atlas, sprites, programs), the scene loaded and the first frame
    // shown.
    double windowAt = 0, rendererAt = 0, sceneAt = 0, firstFrameAt = 0;
    render::FrameTimes frame, logic, view, draw, present;
    // Timed apart after the run, each pass waited for: what the draw's time is made of.
    render::FrameTimes clear, shapes, sprites, screen;
};

// Frames a bench adds after its run to time the drawing passes one by one.
constexpr int kPassFrames = 60;

// The screen the engine's camera and canvases lay out for is the window's framebuffer.
class ScreenSize {
  public:
    explicit ScreenSize(glm::ivec2 size) { Set(size); }
    ~ScreenSize() { engine::Screen::Reset(); }
    ScreenSize(const ScreenSize&) = delete;
    ScreenSize& operator=(const ScreenSize&) = delete;
    void Set(glm::ivec2 size) { engine::Screen::SetSize(size.x, size.y); }
};

// Short lines at the foot of the screen, over everything, about the save: while progress is
// not saved, and for the first seconds after a damaged save was set aside or put back.
void ShowStoreNotices(render::DrawList& list, const std::vector<std::string>& notices,
                      glm::ivec2 size) {
    const float font = std::max(14.0f, static_cast<float>(size.y) / 48.0f);
    float y = font;
    for (const std::string& notice : notices) {
        render::TextItem& line = list.AddText(notice, {static_cast<float>(size.x) * 0.5f, y}, font,
                                              glm::vec4(1.0f, 0.9f, 0.6f, 1.0f));
        line.outlineWidth = 2.0f;
        y += font * 1.3f;
    }
}

constexpr double kSaveNoticeSeconds = 20;

// Whether this start is the player's first in this save: the card of controls shows then,
// once. A run the bot plays is nobody's first start; it leaves the flag alone.
bool FirstStart(engine::Store& store, bool botPlays) {
    if (botPlays || store.GetInt(kPlayHelpShownKey) == 1) return false;
    store.SetInt(kPlayHelpShownKey, 1);
    return true;
}

void PrintLine(const char* what, const render::FrameTimes& t, const char* note) {
    fmt::print("{:<8} mean {:6.2f} ms  p95 {:6.2f}  max {:6.2f}{}\n", what, t.Mean(),
               t.Percentile(0.95), t.Max(), note);
}

void PrintBench(const Figures& f, glm::ivec2 size, const render::Renderer& renderer,
                const render::SceneView& view, bool bot) {
    const double mean = f.frame.Mean();
    fmt::print("cafe play --bench: {} frames at {}x{} (after {} warm-up frames), bot {}\n",
               f.frame.count(), size.x, size.y, kBenchWarmUp, bot ? "on" : "off");
    fmt::print("frames per second {:.1f}\n", mean > 0 ? 1000.0 / mean : 0.0);
    const render::ProgramCounts& programs = renderer.programs();
    fmt::print(
        "start    first frame shown after {:.0f} ms (window open {:.0f}, renderer {:.0f}, scene "
        "{:.0f}); shader programs: {} kept, {} linked{}\n",
        f.firstFrameAt, f.windowAt, f.rendererAt, f.sceneAt, programs.reused, programs.linked,
        programs.rejected ? fmt::format(" ({} kept ones turned down)", programs.rejected) : "");
    PrintLine("frame", f.frame, "");
    PrintLine("logic", f.logic, "  (engine frame: input, physics steps, behaviours)");
    PrintLine("view", f.view, "  (scene graph walked into the draw list)");
    PrintLine("draw", f.draw, "  (GL calls of the draw list)");
    PrintLine("present", f.present, "  (buffer swap: the GL driver finishes the frame)");
    fmt::print(
        "passes   (timed apart over {} more frames, each waited for) clear {:.2f}, shapes "
        "{:.2f}, world sprites {:.2f}, screen {:.2f} ms\n",
        f.clear.count(), f.clear.Mean(), f.shapes.Mean(), f.sprites.Mean(), f.screen.Mean());
    const render::FrameStats& s = renderer.lastFrame();
    const render::SceneViewStats& v = view.stats();
    fmt::print("GL driver: {}\n", renderer.driverName());
    fmt::print(
        "last frame: {} objects walked, {} shapes, {} shadows, {} sprites, {} specks, {} "
        "screen items, {} glyphs, {} draw calls\n",
        v.objects, s.shapes, s.shadows, s.sprites, v.specks, v.screenItems, s.glyphs, s.drawCalls);
}

void OpenSound() {
    std::string silent;
    if (!engine::Audio::OpenSystemDevice(&silent))
        fmt::print(stderr, "cafe play: {}; the cafe plays without sound\n", silent);
}

int RunWindow(const PlayOptions& options) {
    std::unique_ptr<Bot> bot;
    if (options.bot) {
        bot = MakeBot();
        if (!bot) {
            fmt::print(stderr, "cafe play: no bot is built in this version; run without --bot\n");
            return 2;
        }
    }
    const bool fixedRun = options.frames > 0 || options.bench || !options.screenshot.empty();
    int frames = options.frames;
    if (frames == 0 && options.bench) frames = kBenchFrames;
    if (frames == 0 && !options.screenshot.empty()) frames = 60;

    render::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.title = "Cafe";
    // A screenshot run draws out of sight; a bench shows its frames but waits for no refresh.
    windowOptions.visible = options.screenshot.empty() || options.bench;
    windowOptions.vsync = !options.bench;
    std::string error;
    Figures figures;
    const auto started = Clock::now();
    auto noWindow = [&error] {
        fmt::print(stderr, "cafe play: {}; `cafe sim --bot` runs the cafe without a window\n",
                   error);
        return 2;
    };
    // The display is joined before any other thread runs (it sets the environment for a
    // moment). The font atlas and the sprite pictures need no GL: they are read (or baked) on
    // another thread while the window opens, most of which is the GL driver being loaded.
    if (!render::Window::StartWindowSystem(&error)) return noWindow();
    const render::RendererOptions rendererOptions;
    std::future<std::unique_ptr<render::RendererBakes>> bakes = std::async(
        std::launch::async, [&rendererOptions] { return render::Renderer::Bake(rendererOptions); });
    auto window = render::Window::Open(windowOptions, &error);
    figures.windowAt = Ms(Clock::now() - started);
    if (!window) return noWindow();
    auto renderer = render::Renderer::Create(rendererOptions, bakes.get(), &error);
    if (!renderer) {
        fmt::print(stderr, "cafe play: cannot draw: {}\n", error);
        return 1;
    }
    figures.rendererAt = Ms(Clock::now() - started);
    engine::Log::SetEcho(options.log);

    try {
        Session session(OpenStore(options.store), ServicesFor(options.store), options.seed);
        engine::Engine& e = session.engine();
        if (!fixedRun) e.SetFixedFrameTime(std::nullopt);
        ScreenSize screen(window->framebufferSize());

        // A player starts at the loading scene, which opens the cafe last left; the bot plays
        // the first cafe, where it stays.
        if (!OpenSceneOption(session, options.scene, "cafe play", bot ? 1 : 0)) return 2;
        figures.sceneAt = Ms(Clock::now() - started);
        if (bot) bot->Begin(e);
        const std::vector<std::string> storeNotices = SaveNotices(session.store());
        const bool noticesStay = !session.store().persistent();
        render::HelpCard help(FirstStart(session.store(), bot != nullptr));
        render::VideoOverlay video;

        render::InputBridge input;
        render::SceneView view;
        render::DrawList list;
        auto frameStart = Clock::now();
        auto titleAt = frameStart;
        int titleFrames = 0;
        const int lastFrame = options.bench ? frames + kPassFrames : frames;
        for (int frame = 0; lastFrame == 0 || frame < lastFrame; ++frame) {
            const bool passFrame = options.bench && frame >= frames;
            if (options.bench && frame == frames) renderer->SetTimePasses(true);
            // A video on screen takes the input first: under it the game gets none.
            const render::InputFrame in = help.Filter(video.Filter(window->PollInput()));
            CloseLocalVideoIfAsked(video);
            if (in.closeRequested || window->ShouldClose()) break;
            const glm::ivec2 size = window->framebufferSize();
            if (in.resized) screen.Set(size);
            // Hidden, the game pauses as on a phone: what it saves on pause is written, the
            // sound stops.
            e.SetApplicationPaused(window->Iconified());
            input.Feed(in);
            if (in.KeyPressed(render::Key::Escape)) PressEscape(e.scene());
            if (bot) bot->BeforeFrame(e);

            const auto t0 = Clock::now();
            e.Frame();
            const auto t1 = Clock::now();
            view.Fill(e.scene(), size, list);
            if (noticesStay || e.clock().unscaledTime < kSaveNoticeSeconds)
                ShowStoreNotices(list, storeNotices, size);
            help.Draw(list, size);
            FollowLocalVideo(video);
            video.Draw(list, size);
            const auto t2 = Clock::now();
            renderer->Draw(list, size);
            const auto t3 = Clock::now();
            if (!options.screenshot.empty() && frame + 1 == frames) {
                if (!window->SavePng(options.screenshot, &error)) {
                    fmt::print(stderr, "cafe play: {}\n", error);
                    return 1;
                }
                fmt::print("cafe play: wrote {} ({}x{}) after {} frames\n", options.screenshot,
                           size.x, size.y, frames);
            }
            window->Present();
            // Looking for the sound device takes some milliseconds: the first frame is on
            // screen before. The session's end puts the null device back (and closes this one).
            if (frame == 0) OpenSound();
            const auto t4 = Clock::now();
            if (frame == 0) figures.firstFrameAt = Ms(t4 - started);

            if (passFrame) {
                const render::FrameStats& p = renderer->lastFrame();
                figures.clear.Add(p.clearMs);
                figures.shapes.Add(p.shapesMs);
                figures.sprites.Add(p.worldSpritesMs);
                figures.screen.Add(p.screenMs);
            } else if (frame >= kBenchWarmUp) {
                figures.frame.Add(Ms(t4 - frameStart));
                figures.logic.Add(Ms(t1 - t0));
                figures.view.Add(Ms(t2 - t1));
                figures.draw.Add(Ms(t3 - t2));
                figures.present.Add(Ms(t4 - t3));
            }
            frameStart = t4;
            ++titleFrames;
            if (!fixedRun && t4 - titleAt >= std::chrono::seconds(1)) {
                window->SetTitle(
                    fmt::format("Cafe - {:.0f} fps", titleFrames / (Ms(t4 - titleAt) / 1000.0)));
                titleAt = t4;
                titleFrames = 0;
            }
        }
        // Leaving the game is pausing it for good: what the game saves on pause is written.
        e.SetApplicationPaused(true);
        for (const std::string& problem : renderer->Problems())
            fmt::print(stderr, "cafe play: {}\n", problem);
        if (options.bench)
            PrintBench(figures, window->framebufferSize(), *renderer, view, bot != nullptr);
        return 0;
    } catch (const engine::ContentError& err) {
        fmt::print(stderr, "cafe play: content error: {}\n", err.what());
        return 1;
    }
}

const bool registered = [] {
    SetPlayFrontEnd(&RunWindow);
    return true;
}();

}  // namespace
}  // namespace cafe::app

#endif  // CAFE_HAVE_RENDER

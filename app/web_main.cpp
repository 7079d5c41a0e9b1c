// The game in a phone's browser: the page's entry point. The same session as `cafe play` (the
// save, the engine, the services, the cafe scene), with the frame loop handed to the browser
// (one frame per display refresh) over state that lives on the heap. Fingers come from the
// browser's touch events, many at once; the canvas is sized in device pixels. The save lives
// at /save, which the page loads from IndexedDB before main and copies back a moment after
// each change and when the page is hidden.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/bot.hpp"
#include "app/play_escape.hpp"
#include "app/play_video.hpp"
#include "app/session.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/service_settings.hpp"
#include "engine/store/sqlite_store.hpp"
#include "engine/store/synced_store.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/screen.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/uirect.hpp"
#include "game/economy/money_flow.hpp"
#include "game/economy/wallet.hpp"
#include "game/stations/building.hpp"
#include "render/input_bridge.hpp"
#include "render/renderer.hpp"
#include "render/scene_view.hpp"
#include "render/video_overlay.hpp"
#include "render/window.hpp"

namespace {

// The page's side (web/js/page.js): the debounced copy of /save to IndexedDB, what the page
// shows, and the address's parameters.
// clang-format off
EM_JS(void, cafe_save_changed, (), { if (Module.cafeSaveChanged) Module.cafeSaveChanged(); });
EM_JS(void, cafe_page_status, (const char* text), {
    if (Module.cafeStatus) Module.cafeStatus(UTF8ToString(text));
});
// -1 when the address does not name it; 1 for "?name", "?name=1" or "?name=true"; else its number.
EM_JS(int, cafe_url_flag, (const char* name), {
    var p = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (p == null) return -1;
    if (p == "" || p == "1" || p == "true") return 1;
    return parseInt(p, 10) || 0;
});
EM_JS(void, cafe_report_fps, (double fps, int frames), {
    Module.cafeFps = fps;
    Module.cafeFrames = frames;
});
// The device pixel ratio, or less when the address asks for it ("?ratio=2": fewer pixels to
// draw on a slow phone).
EM_JS(double, cafe_pixel_ratio, (), {
    if (Module.cafeRatioCap === undefined)
        Module.cafeRatioCap = parseFloat(new URLSearchParams(location.search).get("ratio")) || 0;
    var r = window.devicePixelRatio || 1;
    return Module.cafeRatioCap > 0 ? Math.min(r, Module.cafeRatioCap) : r;
});
EM_JS(int, cafe_css_width, (), { return Module.canvas.clientWidth || window.innerWidth; });
// Browsers let a page make sound only once the player has touched it: the first touch (or
// click, or key) opens the sound device, and each later one wakes a context the browser holds
// suspended.
EM_JS(void, cafe_listen_for_first_touch, (), {
    var start = function() { if (Module._cafe_audio_start) Module._cafe_audio_start(); };
    ['touchend', 'pointerup', 'keydown'].forEach(function(type) {
        window.addEventListener(type, start, true);
    });
});
EM_JS(void, cafe_wake_audio, (), {
    if (typeof AL === 'undefined' || !AL.currentCtx || !AL.currentCtx.audioCtx) return;
    if (AL.currentCtx.audioCtx.state === 'suspended') AL.currentCtx.audioCtx.resume();
});
EM_JS(int, cafe_css_height, (), { return Module.canvas.clientHeight || window.innerHeight; });
// clang-format on

constexpr const char* kSaveFile = "/save/save.db";

// The fingers on the canvas, from the browser's touch events (in CSS pixels, origin top-left).
// Every finger is reported landing in one frame and lifting in a later one, however quickly
// the browser's events came: a tap between two frames is still a tap.
struct Fingers {
    struct Finger {
        glm::vec2 at{0.0f}, last{0.0f};
        bool landed = false;                       // reported as Began in a frame already
        std::optional<render::TouchPhase> lifted;  // Ended or Canceled, to report once landed
    };
    std::map<int, Finger> down;
    bool used = false;  // once a finger was seen, GLFW's own (touch as mouse at 0,0) is ignored
};

struct WebGame {
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<cafe::app::Session> session;
    std::unique_ptr<cafe::app::Bot> bot;
    render::InputBridge input;
    render::SceneView view;
    render::DrawList list;
    render::VideoOverlay video;
    Fingers fingers;
    glm::ivec2 size{0};
    std::string storeNotice;
    int frames = 0;
    int fingersLanded = 0;  // fingers the engine saw land, for the page's test
    double fpsStart = 0;
    int fpsFrames = 0;
};

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* arg) {
    Fingers& f = static_cast<WebGame*>(arg)->fingers;
    f.used = true;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const glm::vec2 at(static_cast<float>(t.targetX), static_cast<float>(t.targetY));
        auto it = f.down.find(t.identifier);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // A finger still down under this number moves there (its lift was never seen).
            if (it != f.down.end() && !it->second.lifted) {
                it->second.at = at;
                continue;
            }
            Fingers::Finger finger;
            finger.at = finger.last = at;
            f.down[t.identifier] = finger;
            continue;
        }
        if (it == f.down.end()) continue;
        it->second.at = at;
        if (type == EMSCRIPTEN_EVENT_TOUCHEND) it->second.lifted = render::TouchPhase::Ended;
        if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) it->second.lifted = render::TouchPhase::Canceled;
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

// The fingers as this frame's touches, in framebuffer pixels with the origin bottom-left.
void FeedFingers(WebGame& g, render::InputFrame& in) {
    Fingers& f = g.fingers;
    if (!f.used) return;
    const float scale = static_cast<float>(cafe_pixel_ratio());
    auto pixels = [&](glm::vec2 css) {
        return glm::vec2(css.x * scale, static_cast<float>(g.size.y) - css.y * scale);
    };
    in.touches.clear();
    in.pointerDown = in.pointerUp = in.pointerHeld = false;
    in.pointerDelta = glm::vec2(0.0f);
    bool first = true;
    for (auto it = f.down.begin(); it != f.down.end();) {
        Fingers::Finger& finger = it->second;
        render::Touch t;
        t.fingerId = it->first;
        t.position = pixels(finger.at);
        t.deltaPosition = t.position - pixels(finger.last);
        // A finger lands in one frame and lifts in a later one (the engine's input keeps the
        // order of one finger's events, but a lift it never saw land means nothing to it).
        const bool ending = finger.landed && finger.lifted.has_value();
        if (!finger.landed) {
            t.phase = render::TouchPhase::Began;
            t.deltaPosition = glm::vec2(0.0f);
            finger.landed = true;
        } else if (ending) {
            t.phase = *finger.lifted;
        } else {
            t.phase = t.deltaPosition == glm::vec2(0.0f) ? render::TouchPhase::Stationary
                                                         : render::TouchPhase::Moved;
        }
        in.touches.push_back(t);
        if (first) {
            in.pointerPosition = t.position;
            in.pointerDelta = t.deltaPosition;
            in.pointerDown = t.phase == render::TouchPhase::Began;
            in.pointerHeld = !ending;
            in.pointerUp = ending;
            first = false;
        }
        finger.last = finger.at;
        it = ending ? f.down.erase(it) : std::next(it);
    }
}

// The canvas's pixels: its CSS size times the device pixel ratio.
glm::ivec2 DeviceSize() {
    const double ratio = cafe_pixel_ratio();
    return {std::max(1, static_cast<int>(cafe_css_width() * ratio + 0.5)),
            std::max(1, static_cast<int>(cafe_css_height() * ratio + 0.5))};
}

void Frame(void* arg) {
    WebGame& g = *static_cast<WebGame*>(arg);
    engine::Engine& e = g.session->engine();
    const glm::ivec2 wanted = DeviceSize();
    if (wanted != g.size) {
        g.size = wanted;
        emscripten_set_canvas_element_size("#canvas", wanted.x, wanted.y);
        engine::Screen::SetSize(wanted.x, wanted.y);
    }
    render::InputFrame in = g.window->PollInput();
    in.framebufferSize = g.size;
    FeedFingers(g, in);
    // A video on screen takes the input first: under it the game gets none.
    in = g.video.Filter(in);
    cafe::app::CloseLocalVideoIfAsked(g.video);
    g.input.Feed(in);
    if (in.KeyPressed(render::Key::Escape)) cafe::app::PressEscape(e.scene());
    if (g.bot) g.bot->BeforeFrame(e);
    e.Frame();
    for (const engine::Touch& t : engine::Input::touches())
        if (t.phase == engine::TouchPhase::Began) ++g.fingersLanded;
    g.view.Fill(e.scene(), g.size, g.list);
    cafe::app::FollowLocalVideo(g.video);
    g.video.Draw(g.list, g.size);
    g.renderer->Draw(g.list, g.size);
    ++g.frames;
    if (g.frames == 1) cafe_page_status("drawn");
    // Frames per second over the last second, for the page (and its test) to read.
    ++g.fpsFrames;
    const double now = emscripten_get_now();
    if (now - g.fpsStart >= 1000.0) {
        const double fps = g.fpsFrames * 1000.0 / (now - g.fpsStart);
        cafe_report_fps(fps, g.frames);
        g.fpsStart = now;
        g.fpsFrames = 0;
    }
}

WebGame* gGame = nullptr;  // for the page's report

// Text inside a JSON string: quotes, backslashes and control characters left out.
std::string JsonSafe(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) out += c;
    return out;
}

// What the page's test reads of the cafe: the wallet and its counter on screen (in CSS
// pixels of the canvas, origin top-left), where the player stands, the bought buildings, the
// sound device ("none" until the first touch).
std::string Report(WebGame& g) {
    std::string out = fmt::format("{{\"frames\":{},\"fingersLanded\":{},\"sound\":\"{}\"", g.frames,
                                  g.fingersLanded, JsonSafe(engine::Audio::device().name()));
    if (cafe::Wallet* w = cafe::Wallet::Instance) {
        out += fmt::format(",\"coins\":{}", w->coins);
        if (w->CoinsPan) {
            const engine::UIRect* rect = engine::UIRect::Of(w->CoinsPan->gameObject());
            const float ratio = static_cast<float>(cafe_pixel_ratio());
            if (rect && ratio > 0) {
                float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
                for (const engine::Vector3& c : rect->WorldCorners()) {
                    const float x = c.x / ratio, y = (static_cast<float>(g.size.y) - c.y) / ratio;
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
                out += fmt::format(
                    ",\"counter\":{{\"left\":{},\"top\":{},\"right\":{},"
                    "\"bottom\":{},\"shown\":{},\"text\":\"{}\"}}",
                    x0, y0, x1, y1,
                    w->CoinsPan->gameObject().activeInHierarchy() ? "true" : "false",
                    JsonSafe(w->CoinsPan->text));
            }
        }
    }
    if (cafe::MoneyFlow* player = cafe::MoneyFlow::Instance) {
        const engine::Vector3 p = player->gameObject().transform().position();
        out += fmt::format(",\"player\":[{},{},{}]", p.x, p.y, p.z);
    }
    out += ",\"bought\":[";
    bool first = true;
    for (const cafe::Building* b :
         g.session->engine().scene().FindObjectsOfType<cafe::Building>(true)) {
        if (b->buildingLevel <= 0) continue;
        out += fmt::format("{}{}", first ? "" : ",", b->buildingId);
        first = false;
    }
    return out + "]}";
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* arg) {
    // Hidden is the phone's way of pausing (or of closing) the game: what it saves on pause is
    // written, and the page copies the save at once.
    WebGame& g = *static_cast<WebGame*>(arg);
    g.session->engine().SetApplicationPaused(e->hidden != 0);
    return EM_FALSE;
}

}  // namespace

// The page's first touch: the sound device opens (once; without one, one line and silence).
extern "C" EMSCRIPTEN_KEEPALIVE void cafe_audio_start() {
    static bool tried = false;
    if (!tried && gGame && gGame->session) {
        tried = true;
        std::string silent;
        if (!engine::Audio::OpenSystemDevice(&silent))
            fmt::print(stderr, "cafe: {}; the cafe plays without sound\n", silent);
    }
    cafe_wake_audio();
}

// The page's test asks for the cafe as it stands (JSON, see Report).
extern "C" EMSCRIPTEN_KEEPALIVE const char* cafe_page_report() {
    static std::string text;
    text = gGame && gGame->session ? Report(*gGame) : std::string("{}");
    return text.c_str();
}

int main() {
    setenv("CAFE_CONTENT", "/content", 1);
    auto* game = new WebGame;  // lives as long as the page
    gGame = game;
    const int seed = cafe_url_flag("seed");
    const bool bot = cafe_url_flag("bot") == 1;
    engine::Log::SetEcho(cafe_url_flag("log") == 1);

    render::WindowOptions options;
    const glm::ivec2 size = DeviceSize();
    options.width = size.x;
    options.height = size.y;
    std::string error;
    game->window = render::Window::Open(options, &error);
    if (!game->window) {
        cafe_page_status(("no-webgl2:" + error).c_str());
        return 1;
    }
    game->renderer = render::Renderer::Create({}, &error);
    if (!game->renderer) {
        cafe_page_status(("failed:cannot draw: " + error).c_str());
        return 1;
    }
    try {
        auto save = std::make_unique<engine::SqliteStore>(kSaveFile);
        if (save->setAside())
            fmt::print(stderr, "cafe: the save was damaged; it was set aside as {}\n",
                       save->setAside()->string());
        auto store = std::make_unique<engine::SyncedStore>(std::move(save), cafe_save_changed);
        engine::ServiceSettings services;
        services.analyticsFile.clear();
        game->session =
            std::make_unique<cafe::app::Session>(std::move(store), services, seed > 0 ? seed : 1);
        engine::Engine& e = game->session->engine();
        // Real time, frame by frame, as the browser paces it.
        e.SetFixedFrameTime(std::nullopt);
        game->size = size;
        engine::Screen::SetSize(size.x, size.y);
        // The loading scene opens the cafe last left; the bot plays the first cafe.
        e.LoadSceneNow(bot && e.sceneCount() > 1 ? 1 : 0);
        e.scene().RunPendingStarts();
        if (bot) {
            game->bot = cafe::app::MakeBot();
            if (game->bot) game->bot->Begin(e);
        }
        game->storeNotice = cafe::app::MemoryOnlyNotice(game->session->store());
    } catch (const engine::ContentError& err) {
        cafe_page_status(fmt::format("failed:content error: {}", err.what()).c_str());
        return 1;
    }
    emscripten_set_touchstart_callback("#canvas", game, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback("#canvas", game, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback("#canvas", game, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback("#canvas", game, EM_TRUE, OnTouch);
    emscripten_set_visibilitychange_callback(game, EM_FALSE, OnVisibility);
    cafe_listen_for_first_touch();
    game->fpsStart = emscripten_get_now();
    emscripten_set_main_loop_arg(Frame, game, 0, false);
    return 0;
}

#endif  // __EMSCRIPTEN__

// Cost of the UI's per-frame work and of a hit test on a HUD of a few hundred elements.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/uirect.hpp"
#include "engine/ui/uisystem.hpp"
#include "game/core/billboard.hpp"

using namespace engine;

namespace {
// Places the panels ten to a row, 100 apart across and 60 down: panel 23 goes to (350, 170). Each
// panel brings a label and an icon as children, so 100 panels make 302 objects with the canvas and
// the joystick.
void BuildHud(Engine& e, int panels) {
    GameObject& root = e.scene().Create("Canvas");
    root.AddComponent<Canvas>();
    e.scene().Create("Joystick", &root.transform()).AddComponent<Joystick>();
    for (int i = 0; i < panels; ++i) {
        GameObject& p = e.scene().Create("Panel", &root.transform());
        p.AddComponent<Image>();
        const int row = i / 10;
        p.transform().set_position({float(i % 10) * 100 + 50, float(row) * 60 + 50, 0});
        // No UIRect is added in this function, yet the result is used at once, so one has to exist
        // by this point; keep the Image's adding above it.
        p.GetComponent<UIRect>()->size = {90, 50};
        p.AddComponent<Button>();
        GameObject& l = e.scene().Create("Label", &p.transform());
        l.AddComponent<Text>().text = "12";
        GameObject& icon = e.scene().Create("Icon", &p.transform());
        icon.AddComponent<Image>().sprite = "coin";
    }
}
}  // namespace

static void BM_Raycast(benchmark::State& state) {
    Log::SetEcho(false);
    Engine e;
    e.SetFixedFrameTime(1.0f / 60.0f);
    BuildHud(e, static_cast<int>(state.range(0)));
    // One frame runs untimed, so the work of the first frame on a new HUD stays out of the figure.
    e.Frame();
    UISystem& ui = e.scene().System<UISystem>();
    // With 300 panels the last row is placed at y = 1790 and is 50 high, so this point lies past
    // the grid of panels.
    for (auto _ : state) benchmark::DoNotOptimize(ui.Raycast({540, 1900}));
}
BENCHMARK(BM_Raycast)->Arg(100)->Arg(300);

static void BM_FrameWithDrag(benchmark::State& state) {
    Log::SetEcho(false);
    Engine e;
    e.SetFixedFrameTime(1.0f / 60.0f);
    BuildHud(e, static_cast<int>(state.range(0)));
    // The touch begins before the untimed frame, which therefore takes in its start; the loop
    // measures only the moves.
    Input::BeginTouch({540, 1900});
    e.Frame();
    float x = 540;
    for (auto _ : state) {
        // Runs from 540 up to 901 and then starts again, so the touch is at a new place in each
        // timed frame.
        x = x > 900 ? 540 : x + 1;
        Input::MoveTouch({x, 1900});
        e.Frame();
    }
}
BENCHMARK(BM_FrameWithDrag)->Arg(100)->Arg(300);

// The layout of a frame in which nothing changed, over order bubbles: a world-space canvas
// with a few elements on each of N characters, under a model with several components.
static void BM_LayoutOfIdleBubbles(benchmark::State& state) {
    Log::SetEcho(false);
    Engine e;
    Scene& scene = e.scene();
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& character = scene.Create("Client");
        for (int k = 0; k < 4; ++k) character.AddComponent<Text>();  // stand-ins for behaviours
        GameObject& bubble = scene.Create("Bubble", &character.transform());
        bubble.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
        for (int k = 0; k < 3; ++k) {
            GameObject& icon = scene.Create("Icon", &bubble.transform());
            icon.AddComponent<Image>();
        }
    }
    // Ten panels of ordinary HUD stand beside the bubbles, so the layout walks both kinds of
    // canvas.
    BuildHud(e, 10);
    e.Frame();
    UISystem& ui = scene.System<UISystem>();
    // Only the layout is timed, not a frame, and nothing is changed between calls.
    for (auto _ : state) ui.LayoutAll();
    // Counts characters, so the rate is per bubble, with the ten panels' share spread over them.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutOfIdleBubbles)->Arg(20)->Arg(100);

// Frames of standing clients whose bubbles always face the camera, while the camera only
// slides after the player (its forward stays): the bubbles have no turn to write.
static void BM_BubblesFacingASlidingCamera(benchmark::State& state) {
    Log::SetEcho(false);
    Engine e;
    e.SetFixedFrameTime(1.0f / 60.0f);
    Scene& scene = e.scene();
    GameObject& eye = scene.Create("Eye");
    eye.transform().set_eulerAngles({55, 0, 0});
    std::vector<cafe::Billboard*> boards;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& client = scene.Create("Client");
        const int row = i / 10;
        client.transform().set_position({float(i % 10), 0, float(row)});
        GameObject& bubble = scene.Create("Bubble", &client.transform());
        bubble.transform().set_localPosition({0, 2.5f, 0});
        bubble.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
        for (int k = 0; k < 3; ++k) scene.Create("Icon", &bubble.transform()).AddComponent<Image>();
        auto& board = bubble.AddComponent<cafe::Billboard>();
        board.alwaysLookAt = true;
        boards.push_back(&board);
    }
    e.Frame();
    // Assigned after the first frame, so this camera is the one in place when the timing starts.
    for (cafe::Billboard* b : boards) b->camera = &eye.transform();
    float x = 0;
    for (auto _ : state) {
        // Slides by 0.01 to just past 10 and jumps back, about a thousand frames a round; the
        // rotation set above is not written again.
        x = x > 10 ? 0 : x + 0.01f;
        eye.transform().set_position({x, 12, -8});
        e.Frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BubblesFacingASlidingCamera)->Arg(20)->Arg(100);

BENCHMARK_MAIN();

// render_demo: a small cafe corner drawn through the render layer alone (no engine), to
// check the look and measure the frame rate:
//   render_demo [--screenshot FILE --frames N] [--width W --height H] [--extra N]
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>

#include "render/renderer.hpp"
#include "render/window.hpp"

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;
using render::DrawList;
using render::Shape;
using render::Trs;

// Builds the rotation from three axes at right angles: forward as Z, X square to the world's up,
// and Y from the other two. A forward that is zero or straight up or down leaves no X to
// normalise, so callers must avoid it.
glm::quat LookRotation(vec3 forward) {
    vec3 z = glm::normalize(forward);
    vec3 x = glm::normalize(glm::cross(vec3(0, 1, 0), z));
    return glm::quat_cast(glm::mat3(x, glm::cross(z, x), z));
}

// A positive angle turns +Z toward +X: at 90 degrees a shape faces +X.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), vec3(0, 1, 0)); }

// The box shape is 1 unit each way, so the scale is its size. `centre` is its middle: a box
// standing on the floor needs a y of half its height.
void Box(DrawList& list, vec3 centre, vec3 size, vec4 color, float yaw = 0.0f) {
    list.AddShape(Shape::Box, Trs(centre, Yaw(yaw), size), color);
}

// Everything is placed from `t` and `extra` alone, with no state between calls, so the same
// arguments add the same items. It only appends, so the caller clears the list first.
void Cafe(DrawList& list, float t, int extra) {
    const vec4 wall{0.93f, 0.86f, 0.76f, 1}, wood{0.66f, 0.45f, 0.30f, 1};
    list.AddShape(Shape::Plane, Trs({0, 0, 4}, Yaw(0), {14, 1, 22}), {0.86f, 0.80f, 0.70f, 1});
    Box(list, {-7, 1.5f, 4}, {0.4f, 3, 22}, wall);
    Box(list, {0, 1.5f, 15}, {14, 3, 0.4f}, wall);
    // Counter with meals, an oven, a prep table and a shelf of ingredients.
    Box(list, {-2.5f, 0.5f, 7}, {5, 1, 1.2f}, wood);
    // Cylinders are 2 tall before scaling, so 0.04 makes a plate 0.08 thick; centred at 1.04 it
    // rests on the counter's top at 1.
    for (int i = 0; i < 3; ++i) {
        list.AddShape(Shape::Cylinder, Trs({-4 + i * 0.9f, 1.04f, 7}, Yaw(0), {0.7f, 0.04f, 0.7f}),
                      {0.98f, 0.75f, 0.30f, 1});
    }
    Box(list, {3.5f, 0.9f, 10}, {2, 1.8f, 1.6f}, {0.35f, 0.36f, 0.40f, 1});
    // The oven's front is at 10 - 0.8 = 9.2. The panel spans 9.155 to 9.205, so it stands out
    // instead of sharing that plane, where the two would flicker.
    Box(list, {3.5f, 0.9f, 9.18f}, {1.2f, 0.7f, 0.05f}, {0.95f, 0.45f, 0.15f, 1});
    Box(list, {-4.5f, 0.45f, 11}, {2.4f, 0.9f, 1.2f}, {0.80f, 0.82f, 0.85f, 1});
    Box(list, {5.8f, 1.0f, 3}, {0.8f, 2.0f, 3.0f}, wood);
    for (int i = 0; i < 4; ++i)
        list.AddShape(Shape::Sphere, Trs({5.8f, 2.2f, 1.9f + i * 0.72f}, Yaw(0), vec3(0.5f)),
                      {0.90f, 0.18f, 0.12f, 1});
    // Tables with a see-through parasol over one.
    for (int i = 0; i < 2; ++i) {
        vec3 c{-3.5f + i * 4.5f, 0, 1.5f};
        list.AddShape(Shape::Cylinder, Trs(c + vec3(0, 0.4f, 0), Yaw(0), {1.6f, 0.03f, 1.6f}),
                      {1, 1, 1, 1});
        list.AddShape(Shape::Cylinder, Trs(c + vec3(0, 0.2f, 0), Yaw(0), {0.15f, 0.2f, 0.15f}),
                      wood);
    }
    list.AddShape(Shape::Sphere, Trs({1, 2.4f, 1.5f}, Yaw(0), {2.4f, 0.5f, 2.4f}),
                  {0.95f, 0.35f, 0.35f, 0.55f});

    // The player: a capsule with a carried stack of boxes, walking a small circle.
    vec3 player{std::sin(t * 0.8f) * 2.0f, 1.0f, 4.0f + std::cos(t * 0.8f) * 1.5f};
    // The heading follows the walk: at t = 0 the player is at the far side of the path, moving
    // toward +X, and 0 + 90 degrees faces +X.
    float heading = glm::degrees(t * 0.8f) + 90.0f;
    list.AddShape(Shape::Capsule, Trs(player, Yaw(heading), {0.8f, 0.9f, 0.8f}),
                  {0.25f, 0.50f, 0.95f, 1});
    list.AddShape(Shape::Sphere, Trs(player + vec3(0, 1.05f, 0), Yaw(0), vec3(0.5f)),
                  {0.98f, 0.80f, 0.65f, 1});
    // The offset is turned by the same heading as the boxes, which keeps the stack in front of the
    // player. Steps of 0.32 leave a gap of 0.02 between boxes 0.3 tall.
    for (int i = 0; i < 3; ++i)
        Box(list, player + Yaw(heading) * vec3(0, 0.1f + i * 0.32f, 0.6f), {0.6f, 0.3f, 0.5f},
            {0.85f, 0.62f, 0.35f, 1}, heading);

    // A customer waiting with an order bubble.
    vec3 customer{-2.5f, 1.0f, 5.2f};
    list.AddShape(Shape::Capsule, Trs(customer, Yaw(0), {0.8f, 0.9f, 0.8f}),
                  {0.35f, 0.75f, 0.40f, 1});
    list.AddShape(Shape::Sphere, Trs(customer + vec3(0, 1.05f, 0), Yaw(0), vec3(0.5f)),
                  {0.70f, 0.50f, 0.40f, 1});
    auto& bubble = list.AddSprite("circle", customer + vec3(0, 2.3f, 0), vec2(1.1f));
    // Set before the next AddSprite, which may move the vector's items and leave `bubble`
    // dangling.
    bubble.faceCamera = true;
    auto& meal = list.AddSprite("pizza", customer + vec3(0, 2.3f, -0.01f), vec2(0.8f));
    meal.faceCamera = true;

    // A path line of chevrons on the floor toward the oven.
    auto& path =
        list.AddSprite("chevron", {2.0f, 0.01f, 7.0f}, {0.7f, 5.0f}, {0.2f, 0.9f, 0.3f, 0.9f});
    // A quarter turn about X lays the sprite flat, its height running along +Z from 4.5 to 9.5.
    // Its y of 0.01 keeps it off the floor's own plane.
    path.rotation = glm::angleAxis(glm::radians(90.0f), vec3(1, 0, 0));
    path.tiling = {1.0f, 5.0f};

    // Stray particles from the oven.
    render::ParticleBurst sparks;
    for (int i = 0; i < 12; ++i) {
        // Steps of 0.52 radians spread the 12 particles almost evenly round a full turn (6.28).
        float a = float(i) * 0.52f + t;
        // The height climbs from 2 to 3 in a second and drops back; the shift of 0.13 a particle
        // keeps them from rising together.
        sparks.particles.push_back(
            {vec3(3.5f + std::cos(a) * 0.6f, 2.0f + std::fmod(t + i * 0.13f, 1.0f),
                  10.0f + std::sin(a) * 0.3f),
             0.12f,
             {1.0f, 0.85f, 0.3f, 0.9f}});
    }
    list.particles.push_back(sparks);

    for (int i = 0; i < extra; ++i) {
        // Fills rows of 20 along x: i = 45 is column 5 of row 2, at x -3.0 and z -2.8.
        float x = float(i % 20) * 0.6f - 6.0f, z = float(i / 20) * 0.6f - 4.0f;
        // Relies on the order of Shape: 0 to 3 are box, sphere, cylinder and capsule, and the
        // plane is left out.
        Shape kind = static_cast<Shape>(i % 4);
        list.AddShape(kind, Trs({x, 0.25f, z}, Yaw(float(i * 7)), vec3(0.4f, 0.25f, 0.4f)),
                      {0.4f + 0.03f * float(i % 17), 0.5f, 0.7f, 1});
    }
}

// The layout grows with the width: 1080 pixels give u = 2. Items are drawn in the order added, so
// each backing goes in before what lies on it.
void Hud(DrawList& list, glm::ivec2 size, float t) {
    const float w = float(size.x), h = float(size.y), u = w / 540.0f;  // scale from 540 wide
    // The money counter.
    list.AddRect({w * 0.5f - 110 * u, h - 80 * u}, {220 * u, 60 * u}, {0, 0, 0, 0.45f}, "rounded");
    list.AddIcon("coin", {w * 0.5f - 70 * u, h - 50 * u}, 46 * u);
    auto& money = list.AddText("12.3K", {w * 0.5f - 40 * u, h - 50 * u}, 40 * u);
    // Labels are centred on their anchor by default. Left alignment starts the text 7u past the
    // coin's edge (-70 + 23 = -47, against -40), and a longer sum grows rightward.
    money.align = render::HAlign::Left;
    money.bold = true;
    money.outlineWidth = 2.5f * u;
    // The level star.
    list.AddIcon("star", {50 * u, h - 50 * u}, 80 * u);
    auto& level = list.AddText("3", {50 * u, h - 54 * u}, 32 * u, {1, 1, 1, 1});
    level.bold = true;
    level.outlineWidth = 2.0f * u;
    level.outlineColor = {0.6f, 0.35f, 0.0f, 1};
    // A station's progress bar and a radial timer.
    float progress = std::fmod(t * 0.25f, 1.0f);
    list.AddRect({w * 0.5f - 150 * u, 200 * u}, {300 * u, 30 * u}, {0.1f, 0.1f, 0.1f, 0.6f},
                 "rounded");
    auto& bar = list.AddRect({w * 0.5f - 146 * u, 204 * u}, {292 * u, 22 * u},
                             {0.35f, 0.85f, 0.30f, 1}, "rounded");
    bar.fill = render::Fill::Horizontal;
    // Runs from 0.15 to just under 1, so the bar is never empty: a progress of 0.5 shows 0.575.
    bar.fillAmount = 0.15f + 0.85f * progress;
    list.AddRect({w - 100 * u, 180 * u}, {70 * u, 70 * u}, {0, 0, 0, 0.35f}, "circle");
    auto& timer =
        list.AddRect({w - 95 * u, 185 * u}, {60 * u, 60 * u}, {1, 0.8f, 0.2f, 1}, "circle");
    timer.fill = render::Fill::Radial;
    timer.fillAmount = progress;
    // Menu icons, a lock, and a screen-edge arrow toward something off screen.
    const char* icons[] = {"pizza", "pasta", "bottle", "lock"};
    for (int i = 0; i < 4; ++i) {
        list.AddRect({30 * u + i * 80 * u, 60 * u}, {70 * u, 70 * u}, {1, 1, 1, 0.85f}, "rounded");
        list.AddIcon(icons[i], {65 * u + i * 80 * u, 95 * u}, 56 * u);
    }
    auto& arrow = list.AddIcon("arrow", {w - 45 * u, h * 0.55f}, 60 * u, {1.0f, 0.55f, 0.15f, 1});
    arrow.rotation = -90.0f;
    auto& hint = list.AddText("Bake a pizza!", {w * 0.5f, 270 * u}, 30 * u);
    hint.outlineWidth = 2.0f * u;
}

}  // namespace

// Opens the window, then the renderer, and exits with 1 if either fails. Each turn of the loop
// reads input, rebuilds the list, draws and presents; timings are printed at the end.
int main(int argc, char** argv) {
    CLI::App app{"Draws a small cafe corner through the render layer."};
    std::string screenshot;
    int frames = 0, width = 540, height = 960, extra = 0;
    bool hidden = false, noVsync = false, timePasses = false;
    app.add_option("--screenshot", screenshot, "write the last frame to this PNG file");
    app.add_option("--frames", frames, "stop after this many frames (0: run until closed)");
    app.add_option("--width", width, "window width");
    app.add_option("--height", height, "window height");
    app.add_option("--extra", extra, "extra small shapes, to load the frame");
    app.add_flag("--hidden", hidden, "draw in a window that is not shown");
    app.add_flag("--no-vsync", noVsync, "do not wait for the display's refresh");
    app.add_flag("--time-passes", timePasses, "time each drawing pass (slows the frame)");
    CLI11_PARSE(app, argc, argv);

    render::WindowOptions options;
    options.width = width;
    options.height = height;
    options.visible = !hidden;
    options.vsync = !noVsync;
    options.title = "Cafe render demo";
    std::string error;
    auto window = render::Window::Open(options, &error);
    if (!window) {
        fmt::print(stderr, "render_demo: {}\n", error);
        return 1;
    }
    render::RendererOptions rendererOptions;
    rendererOptions.timePasses = timePasses;
    auto renderer = render::Renderer::Create(rendererOptions, &error);
    if (!renderer) {
        fmt::print(stderr, "render_demo: {}\n", error);
        return 1;
    }

    DrawList list;
    list.camera.position = {0, 13, -6};
    // Reads the position, so that is set first. The direction (0, -13, 11) is not vertical, as
    // LookRotation requires. Clear keeps the camera, so once is enough.
    list.camera.rotation = LookRotation(vec3(0, 0, 5) - list.camera.position);
    list.camera.fieldOfView = 50;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto timedFrom = start;
    double passMs[4] = {}, presentMs = 0;
    // Leaves the first frames out of the timing: 5 of 100, 3 of 6, none when the run is
    // open-ended.
    const int warmUp = std::min(5, frames / 2);
    for (int frame = 0; frames <= 0 || frame < frames; ++frame) {
        if (frame == warmUp) timedFrom = Clock::now();
        render::InputFrame input = window->PollInput();
        if (input.closeRequested || input.KeyPressed(render::Key::Escape) || window->ShouldClose())
            break;
        // Fixed steps when a screenshot is asked for, so the picture is the same every run.
        float t = screenshot.empty() ? std::chrono::duration<float>(Clock::now() - start).count()
                                     : float(frame) / 60.0f;
        list.Clear();
        Cafe(list, t, extra);
        Hud(list, window->framebufferSize(), t);
        renderer->Draw(list, window->framebufferSize());
        // Taken after drawing and before Present. With `frames` at 0 no frame matches, so a
        // screenshot needs --frames.
        if (!screenshot.empty() && frame + 1 == frames) {
            if (!window->SavePng(screenshot, &error)) {
                fmt::print(stderr, "render_demo: {}\n", error);
                return 1;
            }
        }
        // Read after the PNG is written, so that its cost is not counted as present time.
        auto beforePresent = Clock::now();
        window->Present();
        if (frame >= warmUp) {
            const auto& s = renderer->lastFrame();
            passMs[0] += s.clearMs;
            passMs[1] += s.shapesMs;
            passMs[2] += s.worldSpritesMs;
            passMs[3] += s.screenMs;
            presentMs +=
                std::chrono::duration<double, std::milli>(Clock::now() - beforePresent).count();
        }
    }
    for (const std::string& problem : renderer->Problems())
        fmt::print(stderr, "render_demo: {}\n", problem);
    // Needs at least two timed frames: 3 frames give a warm-up of 1 and pass, 2 do not. An
    // open-ended run prints nothing here.
    if (frames > warmUp + 1) {
        double seconds = std::chrono::duration<double>(Clock::now() - timedFrom).count();
        const auto& s = renderer->lastFrame();
        glm::ivec2 fb = window->framebufferSize();
        fmt::print(
            "{}x{}: {:.2f} ms per frame ({:.1f} fps) over {} frames; {} shapes, {} "
            "shadows, {} sprites, {} glyphs, {} draw calls\n",
            fb.x, fb.y, 1000.0 * seconds / (frames - warmUp), (frames - warmUp) / seconds,
            frames - warmUp, s.shapes, s.shadows, s.sprites, s.glyphs, s.drawCalls);
        const int n = frames - warmUp;
        if (timePasses)
            fmt::print(
                "per frame: clear {:.2f} ms, shapes {:.2f}, world sprites {:.2f}, screen "
                "{:.2f}, present {:.2f}\n",
                passMs[0] / n, passMs[1] / n, passMs[2] / n, passMs[3] / n, presentMs / n);
    }
    return 0;
}

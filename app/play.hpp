#pragma once
// `cafe play`: the cafe in a window. The window front end hands its entry point to
// SetPlayFrontEnd; a build without one says so and points to `cafe sim --bot`.
//
//   cafe play [--save FILE | --memory] [--scene N|FILE] [--bot] [--size WxH]
//             [--screenshot FILE --frames N] [--bench]
#include <cstdint>
#include <string>

#include "app/session.hpp"

namespace CLI {
class App;
}

namespace cafe::app {

struct PlayOptions {
    StoreOptions store;
    // A build index, or the path of a scene file; empty: the cafe (index 1) when the build
    // list has it, else index 0.
    std::string scene;
    std::uint64_t seed = 1;
    bool bot = false;
    int width = 540;  // window size in screen coordinates (portrait by default)
    int height = 960;
    // With a frame count the run stops after that many frames of exactly 1/60 s of game time
    // each, so what it shows repeats; 0 runs in real time until the window closes.
    int frames = 0;
    std::string screenshot;  // written after the last frame
    bool bench = false;      // a fixed run without vsync, then frame-time figures
    bool log = false;
};

// The options of the play command, on `command`.
void AddPlayOptions(CLI::App& command, PlayOptions& options);
// "540x960" -> 540, 960; false for anything else or sizes out of 64..8192.
bool ParseSize(const std::string& text, int& width, int& height);

// The window's own saved flag: 1 once the card of controls has been shown on a first start,
// so that later starts open straight onto the cafe (H or F1 still bring the card back).
inline constexpr const char* kPlayHelpShownKey = "playHelpShown";

// Frames of a --bench run when no --frames is given, and the first frames it leaves out.
constexpr int kBenchFrames = 600;
constexpr int kBenchWarmUp = 30;

using PlayFrontEnd = int (*)(const PlayOptions& options);
void SetPlayFrontEnd(PlayFrontEnd frontEnd);

int RunPlayCommand(const PlayOptions& options);

}  // namespace cafe::app

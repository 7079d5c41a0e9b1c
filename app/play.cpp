/*
 * Declares the options of the play command and passes a run on to whichever window front end has
 * been registered. AddPlayOptions binds the options to a PlayOptions, with ParseSize checking the
 * window size while the command line is parsed. RunPlayCommand then calls the registered function,
 * or explains that there is none.
 */
#include "app/play.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <charconv>

namespace cafe::app {

namespace {
// Being a function-local static, the slot is ready on first use, so a front end can register from
// a static initialiser in another file.
PlayFrontEnd& Slot() {
    static PlayFrontEnd frontEnd = nullptr;
    return frontEnd;
}
}  // namespace

// Writes width and height only on success, so a rejected text leaves the caller's values as they
// were.
bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Each number must use up its whole side of the x: "540x960" splits at index 3 into "540" and
    // "960", while "540x960px" fails because the second parse stops before the end. An empty side
    // or a number too large for int sets ec.
    auto a = std::from_chars(begin, begin + x, w);
    auto b = std::from_chars(begin + x + 1, end, h);
    if (a.ec != std::errc() || a.ptr != begin + x || b.ec != std::errc() || b.ptr != end)
        return false;
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

void AddPlayOptions(CLI::App& command, PlayOptions& options) {
    AddStoreOptions(command, options.store);
    command.add_option("--scene", options.scene,
                       "build index of the scene to open, or a scene file (default: the cafe)");
    command.add_option("--seed", options.seed, "seed of the random generator");
    command.add_flag("--bot", options.bot, "let the built-in bot play");
    command
        .add_option_function<std::string>(
            "--size",
            [&options](const std::string& text) {
                if (!ParseSize(text, options.width, options.height))
                    throw CLI::ValidationError("--size", "expected WxH, e.g. 540x960 (64 to 8192)");
            },
            "window size WxH (default 540x960)")
        ->type_name("WxH");
    command
        .add_option("--frames", options.frames,
                    "stop after this many frames of 1/60 s each (default: run until closed)")
        ->check(CLI::Range(0, 10000000));
    command.add_option("--screenshot", options.screenshot,
                       "write the last frame to this PNG file (with --frames; default 60)");
    command.add_flag("--bench", options.bench,
                     "a fixed run without vsync, then frame rate and frame-time figures");
    command.add_flag("--log", options.log, "show the game's console lines");
}

void SetPlayFrontEnd(PlayFrontEnd frontEnd) { Slot() = frontEnd; }

int RunPlayCommand(const PlayOptions& options) {
    // The front end's return value becomes the command's exit code.
    if (Slot()) return Slot()(options);
#ifdef CAFE_HAVE_RENDER
    fmt::print(stderr,
               "cafe play: this version has no window front end yet; try `cafe sim --bot`\n");
#else
    fmt::print(stderr, "cafe play: this build has no window; try `cafe sim --bot`\n");
#endif
    return 2;
}

}  // namespace cafe::app

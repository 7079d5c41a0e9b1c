#pragma once
// `cafe tune CONFIG SCENE [--out FILE]`: runs the GameConfig commands that CONFIG names on a
// scene file, with the values CONFIG gives, and writes the scene back with only the values
// those commands changed (docs/commands.md). The scene loads in a session of its own, the
// commands run as the game's own code, and every field they changed is written where the
// file gives it: in the component that declares it, or in the `set` of the template copy
// that holds it. The written file is loaded again before it replaces anything, and must load
// into exactly what the commands made.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cafe::app {

struct TuneOptions {
    std::string config;
    std::string scene;
    std::string out;  // empty: the scene file itself
};

// One value a command changed: where ("oven Furnace.buildingCost"), what it held, what it holds.
struct TuneChange {
    std::string command;
    std::string where;
    nlohmann::json before, after;
};

struct TuneResult {
    std::vector<TuneChange> changes;
    std::vector<std::string> notes;  // commands that reached nothing, values no command copies
};

// Tunes `scene` into `out` (the same path to tune it in place). Throws ContentError naming the
// file and the field when CONFIG or the scene is wrong, or when a value cannot be written;
// nothing is written then.
TuneResult TuneSceneFile(const std::filesystem::path& config, const std::filesystem::path& scene,
                         const std::filesystem::path& out);

int RunTuneCommand(const TuneOptions& options);

}  // namespace cafe::app

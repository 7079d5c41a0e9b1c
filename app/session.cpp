/*
 * Builds and takes down one running game for the app's commands: store, services, engine and scene
 * files. The store options decide where progress is kept, and SavePathOf gives OpenStore and
 * ServicesFor the same path, so the service settings are read from the save's folder. Session
 * connects its store and engine to the process-wide Prefs, Services and Audio, and disconnects
 * them in its destructor or when construction fails. OpenSceneOption then puts the first scene
 * into a finished session.
 */
#include "app/session.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <filesystem>

#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/store/sqlite_store.hpp"
#include "game/services/sound_bank.hpp"

namespace cafe::app {

// An empty result means the name is usable; other text is the complaint, which is the form
// CLI::Validator expects.
std::string SaveFileProblem(const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path path(file);
    std::error_code ec;
    if (file.empty()) return "the save file needs a name";
    // The error_code overload does not throw: a path that cannot be examined counts as no folder.
    if (fs::is_directory(path, ec))
        return fmt::format("{} is a folder; name a save file in it (such as {})", file,
                           (path / "save.db").string());
    // A folder is made only for the game's own save: a mistyped one would hide a new save
    // where nobody looks for it.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // A bare name such as play.db has no parent path and is checked against the current folder.
    if (!fs::is_directory(folder, ec))
        return fmt::format(
            "there is no folder {} for the save {}; make it first or choose "
            "another --save",
            folder.string(), file);
    return {};
}

void AddStoreOptions(CLI::App& command, StoreOptions& options) {
    auto* save = command.add_option("--save", options.save,
                                    "the save file to use (default: the game's own)");
    // The check runs on a value given on the command line, so the empty default, which
    // SaveFileProblem would refuse, still stands for the game's own save.
    save->check(CLI::Validator(SaveFileProblem, "FILE", "a save file in a folder that exists"));
    auto* memory = command.add_flag("--memory", options.memory,
                                    "keep the store in memory only (starts empty)");
    // The parser refuses both options together. Options filled in by other code with both set mean
    // memory, since the functions below test that first.
    save->excludes(memory);
    memory->excludes(save);
}

std::string SavePathOf(const StoreOptions& options) {
    if (options.memory) return {};
    if (!options.save.empty()) return options.save;
    return engine::DefaultSavePath().string();
}

std::unique_ptr<engine::Store> OpenStore(const StoreOptions& options) {
    if (options.memory) return std::make_unique<engine::MemoryStore>();
    return std::make_unique<engine::SqliteStore>(SavePathOf(options));
}

std::string AnalyticsFileOf(const std::string& saveFile) {
    // stem() drops the folder and the last extension: saves/cafe.db gives cafe.analytics.jsonl.
    return std::filesystem::path(saveFile).stem().string() + ".analytics.jsonl";
}

std::string MemoryOnlyNotice(const engine::Store& store) {
    if (store.persistent()) return {};
    return "Progress is not being saved";
}

std::vector<std::string> SaveNotices(const engine::Store& store) {
    std::vector<std::string> lines = store.notices();
    // The general notice is a fallback; a store that gives its own notices is not contradicted or
    // doubled.
    if (lines.empty() && !store.persistent()) lines.push_back(MemoryOnlyNotice(store));
    return lines;
}

engine::ServiceSettings ServicesFor(const StoreOptions& options) {
    if (!options.memory) {
        const std::filesystem::path save(SavePathOf(options));
        return engine::ServiceSettings::Load(save.parent_path(),
                                             AnalyticsFileOf(save.filename().string()));
    }

    engine::ServiceSettings settings;
    // Problems in the environment are printed and do not stop the command.
    for (const std::string& problem : settings.ApplyEnvironment())
        fmt::print(stderr, "services: {}\n", problem);
    // Cleared after the environment is applied, so a file name set there is dropped too.
    settings.analyticsFile.clear();
    return settings;
}

Session::Session(std::unique_ptr<engine::Store> store, const engine::ServiceSettings& services,
                 std::uint64_t seed, float frameTime)
    : store_(std::move(store)) {
    // Prefs gets a plain pointer while store_ keeps ownership, so it must be cleared before the
    // store is destroyed.
    engine::Prefs::Use(store_.get());
    try {
        engine::Services::Configure(services);
        engine_ = std::make_unique<engine::Engine>();
        engine::Services::AttachTo(*engine_);
        engine::Audio::AttachTo(*engine_);
        engine_->SetFixedFrameTime(frameTime);
        engine_->random().Seed(seed);
        scenes_ = std::make_unique<engine::SceneFiles>(engine::SceneFiles::DefaultContentDir());
        scenes_->Install(*engine_);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the same
        // disconnecting is done here. The engine goes first, while Prefs still has its store.
        engine_.reset();
        engine::Services::Reset();
        engine::Audio::Reset();
        engine::Prefs::Use(nullptr);
        throw;
    }
#ifndef __EMSCRIPTEN__
    // Each is made once a process (a function's static, which another caller waits for).
    sounds_ = std::thread([] {
        // The results are dropped; the calls just get the sounds made. The lambda captures
        // nothing, so the thread does not touch the Session.
        SoundBank::Effects();
        SoundBank::MusicLoop();
    });
#endif
}

bool OpenSceneOption(Session& session, const std::string& scene, std::string_view command,
                     int fallback) {
    engine::Engine& e = session.engine();
    // Only plain digits are a build index; anything else that is not empty, "-1" included, is
    // taken as a file path.
    const bool digits =
        !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (!scene.empty() && !digits) {
        const std::filesystem::path file(scene);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            fmt::print(stderr, "{}: no scene file {}\n", command, scene);
            return false;
        }
        session.scenes().LoadFile(e.NewScene(file.stem().string()), file);
    } else {
        // The fallback is used when no scene was named, and becomes 0 if it is past the end; with
        // an empty build list even 0 is refused below. Nine digits fit an int, while std::stoi
        // would throw on a number too large for one.
        const int count = e.sceneCount();
        // More digits than an index can have name no scene either.
        const int index = !digits             ? (fallback < count ? fallback : 0)
                          : scene.size() <= 9 ? std::stoi(scene)
                                              : -1;
        if (index < 0 || index >= count) {
            fmt::print(stderr, "{}: no scene with build index {} (the build list has {})\n",
                       command, digits ? scene : std::to_string(index), count);
            return false;
        }
        e.LoadSceneNow(index);
    }
    // Both ways of loading meet here, so pending starts have run by the time the caller gets true.
    e.scene().RunPendingStarts();
    return true;
}

Session::~Session() {
    // Destroying a std::thread that is still joinable ends the process, so it is joined first.
    if (sounds_.joinable()) sounds_.join();
    // Behaviours may still write their keys while the scene goes away.
    engine_.reset();
    engine::Services::Reset();
    engine::Audio::Reset();
    // Cleared once the engine is gone and before the store is, so Prefs is not left with a
    // dangling pointer. KeepCopy then sees the last writes.
    engine::Prefs::Use(nullptr);
    // The game is closing: the moment to keep a copy of what it saved.
    store_->KeepCopy();
    store_.reset();
}

}  // namespace cafe::app

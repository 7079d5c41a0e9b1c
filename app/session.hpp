#pragma once
// Session: what every command that runs the cafe sets up and tears down in order: the store
// (the save file, another file, or memory), the engine with a fixed frame time and a seeded
// random generator, the platform services (local clients) and the sound's mixer (on the null
// device, which only `cafe play` and the page replace) driven by its frames, and the scene
// files of the content folder installed as its scenes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace CLI {
class App;
}
namespace engine {
class Engine;
class SceneFiles;
class Store;
struct ServiceSettings;
}  // namespace engine

namespace cafe::app {

// --save FILE | --memory; neither: the game's own save file.
struct StoreOptions {
    std::string save;
    bool memory = false;
};
void AddStoreOptions(CLI::App& command, StoreOptions& options);
// Why `file` cannot be a save named on the command line ("" when it can): the folder must
// exist (only the game's own folder is made) and the name must not be a folder.
std::string SaveFileProblem(const std::string& file);
// The save file the options name ("" for --memory).
std::string SavePathOf(const StoreOptions& options);
// The analytics log beside a save, named after it: "save.db" logs to "save.analytics.jsonl".
std::string AnalyticsFileOf(const std::string& saveFile);
// The line the window shows while progress is not saved (--memory, or a save that cannot be
// written); "" while it is.
std::string MemoryOnlyNotice(const engine::Store& store);
// Every line about the save the window shows (damaged and set aside, put back from its last
// good copy, read-only, memory only): the store's own words, else the memory-only line.
std::vector<std::string> SaveNotices(const engine::Store& store);
std::unique_ptr<engine::Store> OpenStore(const StoreOptions& options);
// The platform services as the game would have them beside that save (its services.json and
// the environment); with --memory, the same without a file, so the events stay in memory.
engine::ServiceSettings ServicesFor(const StoreOptions& options);

constexpr float kDefaultFrameTime = 1.0f / 60.0f;

class Session {
  public:
    // Throws ContentError when the build list of the content folder cannot be read.
    Session(std::unique_ptr<engine::Store> store, const engine::ServiceSettings& services,
            std::uint64_t seed, float frameTime = kDefaultFrameTime);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::Store& store() { return *store_; }
    const engine::SceneFiles& scenes() const { return *scenes_; }

  private:
    std::unique_ptr<engine::Store> store_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::SceneFiles> scenes_;
    // Makes the cafe's sounds (several milliseconds) while the scene loads, so that the frame
    // whose sound manager first asks for them finds them made.
    std::thread sounds_;
};

// Opens the scene a `--scene` option names and runs its start steps: a build index ("2"), or
// the path of a scene file (a test fixture); empty: `fallback` (the loading scene for a player,
// the first cafe for the bot) when the build list has it, else index 0. False, with a line on
// standard error that starts with `command`, when there is no such scene. A broken scene file
// throws ContentError.
bool OpenSceneOption(Session& session, const std::string& scene, std::string_view command,
                     int fallback = 1);

}  // namespace cafe::app

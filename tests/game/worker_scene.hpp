#pragma once
// A small cafe for the worker tests, loaded from one of tests/game/content/workers/: a memory
// store that a test fills before the load (bought buildings, the tutorial stage), and the
// real loop run until something a player would see has happened.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/saved_keys.hpp"
#include "game/workers/worker.hpp"

namespace cafe::workertest {

inline std::string Fixture(const char* name) {
    return std::string(CAFE_SOURCE_DIR "/tests/game/content/workers/") + name + ".json";
}

class WorkerScene : public ::testing::Test {
  protected:
    WorkerScene() : files(engine::SceneFiles::DefaultContentDir()) {
        engine::Prefs::Use(&store);
        engine::Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
        Worker::isShowingButton = false;
    }
    ~WorkerScene() override {
        engine::Prefs::Use(nullptr);
        Worker::isShowingButton = false;
    }

    // Marks the building of `id` bought, as a save from an earlier run would.
    void Bought(int id) { store.SetInt(SavedKeys::Building(id), 1); }

    // Loads the fixture; `beforeStart` may change the loaded objects before they start.
    void Load(const char* name, const std::function<void()>& beforeStart = {}) {
        engine::Scene& scene = engine.NewScene(name);
        files.LoadFile(scene, Fixture(name));
        if (beforeStart) beforeStart();
        engine.Frame();
    }

    engine::GameObject* Find(const std::string& id) { return engine.scene().FindByFileId(id); }
    template <class T>
    T& Get(const std::string& id) {
        engine::GameObject* o = Find(id);
        EXPECT_NE(o, nullptr) << id;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }

    // Runs frames until `done` holds or `seconds` of game time have passed; true if it held.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double until = engine::Time::time() + seconds;
        while (engine::Time::time() < until) {
            if (done()) return true;
            engine.Frame();
        }
        return done();
    }

    engine::MemoryStore store;
    engine::Engine engine;
    engine::SceneFiles files;
};

}  // namespace cafe::workertest

#pragma once
// The second hall and the drive-thru for their tests, loaded from
// tests/game/content/halls/cafe.json: the hall behind its locked double door (the door at
// (0, 0, 10), crossed along X), a drive-thru whose main object is scaled (2, 1, 1) with its
// window at (10, 0, -10), the window's till zone at (10, 0, -7.4) and an unhired worker, the
// order spot at (0, 0, -10), three meal shelves of one dish each, the window's cash pile, the
// car line (its own spawner parked) with the screen-edge pointer and the path line, and the
// player far from everything.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"

namespace cafe::hallstest {

inline const char* kFixture = CAFE_SOURCE_DIR "/tests/game/content/halls/cafe.json";
inline const engine::Vector3 kPlayerAway{-20, 0, -20};

// Counts the raises of a notification while it lives.
struct Counter {
    explicit Counter(engine::Notification& n) : note(n), id(n.Subscribe([this] { ++count; })) {}
    ~Counter() { note.Unsubscribe(id); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;
    engine::Notification& note;
    engine::Notification::Id id;
    int count = 0;
};

class HallScene : public ::testing::Test {
  protected:
    HallScene() : files(engine::SceneFiles::DefaultContentDir()) {
        engine::Prefs::Use(&store);
        engine::Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~HallScene() override { engine::Prefs::Use(nullptr); }

    // A start-up of the scene with the same store; runs its first frame.
    void Load() {
        engine::Scene& scene = engine.NewScene("halls");
        files.LoadFile(scene, kFixture);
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
    void PlacePlayer(engine::Vector3 at) { Find("player")->transform().set_position(at); }

    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = engine.clock().time + seconds;
        while (!done()) {
            if (engine.clock().time >= end) return false;
            engine.Frame();
        }
        return true;
    }
    void Run(double seconds) { engine.RunSeconds(seconds); }

    engine::MemoryStore store;
    engine::Engine engine;
    engine::SceneFiles files;
};

}  // namespace cafe::hallstest

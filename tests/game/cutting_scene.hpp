#pragma once
// A small cafe around a bought prep table from its template, for the cutting game and its
// topping stage: the motion effects, the joystick, the player, the main camera with its follow
// controller and a main canvas with a canvas group, on a walkable floor. The table's own
// cutting game is reached through its `cookMiniGame`, as the table reaches it. Input goes
// through the engine's touch feed, as a finger's would.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/core/tweens.hpp"
#include "game/minigames/ingredient_cut.hpp"
#include "game/minigames/ingredient_drop.hpp"
#include "game/minigames/slicer.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/unlock_building_manager.hpp"

namespace cafe::cuttest {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr int kTableId = 2;  // the PrepTable template's building id
inline const engine::Vector3 kTableAt{0, 0, 4};
inline const engine::Vector3 kAway{0, 0, -6};

class CuttingScene : public ::testing::Test {
  protected:
    // `bought`: the table was bought in an earlier session (else it still waits for its buyer).
    explicit CuttingScene(bool bought = true) : files(engine::SceneFiles::DefaultContentDir()) {
        using namespace engine;
        Log::SetEcho(false);
        Log::ClearRecent();
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(kFrame);
        Joystick::SetHeld({0, 0});
        if (bought) Prefs::SetInt(SavedKeys::Building(kTableId), 1);
        engine.NewScene();
        Scene& s = scene();
        s.BeginBatch();
        NavFloor& floor = s.Create("Floor").AddComponent<NavFloor>();
        floor.center = {0, -0.05f, 0};
        floor.size = {40, 0.1f, 40};
        s.Create("Tweens").AddComponent<Tweens>();
        s.Create("Unlocks").AddComponent<UnlockBuildingManager>();
        Instantiate(files.Template(s, "Joystick"));
        player = &Instantiate(files.Template(s, "Player"), kAway, Identity());
        camera = &Instantiate(files.Template(s, "MainCamera"));
        GameObject& ui = s.Create("MainCanvas");
        ui.AddComponent<Canvas>();
        mainGroup = &ui.AddComponent<CanvasGroup>();
        GameObject& t = Instantiate(files.Template(s, "PrepTable"), kTableAt, Identity());
        table = t.GetComponent<BlankTable>();
        s.EndBatch();
        engine.Frame();
        // A bought table pops up from a flat scale at start: let it settle.
        engine.RunSeconds(0.5);
        game = dynamic_cast<IngredientCut*>(table->cookMiniGame.get());
        drop = game ? game->dropMiniGame.get() : nullptr;
        stack = player->GetComponentInChildren<PickUpObjects>();
        movement = player->GetComponent<PlayerMovement>();
        follow = camera->GetComponent<CamController>();
    }
    ~CuttingScene() override {
        engine::Time::set_timeScale(1);
        engine::Prefs::Use(nullptr);
    }

    engine::Scene& scene() { return engine.scene(); }

    // The game with its first `count` ingredients and no topping stage: the blank comes
    // straight from the cutting game, which then flies the camera back itself.
    void UseIngredients(int count, bool withTopping = false) {
        game->slicerObjects.resize(static_cast<std::size_t>(count));
        if (!withTopping) {
            game->dropMiniGame = nullptr;
            game->cameraFlowOut = true;
        }
    }

    // A piece of ingredient `k` on the board that can still be cut (none: null).
    Slicer* LivePiece(int k) const {
        const engine::Transform* container = game->ingContainers[static_cast<std::size_t>(k)].get();
        if (!container) return nullptr;
        for (engine::Transform* child : container->children()) {
            auto* s = child->gameObject().GetComponent<Slicer>();
            if (s && s->gameObject().activeInHierarchy() && !s->sliced() && s->bounds()) return s;
        }
        return nullptr;
    }
    // Cuts a piece of ingredient `k` through its middle, across one way or the other in turn,
    // so pieces keep halving. The cut's pass is `sliceId` (a new pass when none is given).
    bool Cut(int k, int sliceId = -1) {
        Slicer* piece = LivePiece(k);
        if (!piece) return false;
        const engine::Vector3 middle = piece->bounds()->center;
        const engine::Vector3 across =
            (turn_++ % 2) ? engine::Vector3{1, 0, 0} : engine::Vector3{0, 0, 1};
        const int id = sliceId < 0 ? engine::Sliceable::NewSliceId() : sliceId;
        return piece->Slice(engine::Plane(across, middle), id);
    }
    int Blanks() const { return table->GetBlanksCount(); }
    int SavedBlanks() const {
        return engine::Prefs::GetInt(SavedKeys::BlankTableCount(table->outputTemplate->name));
    }

    // ---- a finger ----
    void Press(engine::Vector2 at) {
        engine::Input::BeginTouch(at);
        finger_ = at;
        engine.Frame();
    }
    void DragBy(engine::Vector2 by) {
        finger_ += by;
        engine::Input::MoveTouch(finger_);
        engine.Frame();
    }
    // Drags by `by` in steps of at most `step` pixels, one a frame.
    void DragSmoothly(engine::Vector2 by, float step = 20) {
        const float length = glm::length(by);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / step)));
        for (int i = 0; i < steps; ++i) DragBy(by / static_cast<float>(steps));
    }
    void Release() {
        engine::Input::EndTouch();
        engine.Frame();
    }
    void Tap(engine::Vector2 at) {
        Press(at);
        Release();
    }

    // Runs frames until `done` holds; the game time it took, or -1 after `limit` seconds.
    double RunUntil(const std::function<bool()>& done, double limit = 15) {
        const double from = engine::Time::time();
        while (engine::Time::time() - from < limit) {
            if (done()) return engine::Time::time() - from;
            engine.Frame();
        }
        return -1;
    }

    engine::Engine engine;
    engine::SceneFiles files;
    engine::MemoryStore store;
    engine::GameObject* player = nullptr;
    engine::GameObject* camera = nullptr;
    engine::CanvasGroup* mainGroup = nullptr;
    engine::Ref<BlankTable> table;
    engine::Ref<IngredientCut> game;
    engine::Ref<IngredientDrop> drop;
    engine::Ref<PickUpObjects> stack;
    engine::Ref<PlayerMovement> movement;
    engine::Ref<CamController> follow;

  private:
    int turn_ = 0;
    engine::Vector2 finger_{0, 0};
};

}  // namespace cafe::cuttest

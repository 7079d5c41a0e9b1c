/*
 * Waits briefly in a routine, then loads the build index SceneFlow::SavedCafe gives and checks
 * once a frame until the load is done.
 */
#include "game/services/loading_scene.hpp"

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/image.hpp"
#include "game/services/scene_flow.hpp"

namespace cafe {

using namespace engine;

void LoadingScene::Start() { StartRoutine(LoadAsyncScene()); }

Routine LoadingScene::LoadAsyncScene() {
    co_await Wait::RealSeconds(0.1f);
    Engine& engine = Engine::Current();
    // SavedCafe falls back to the first cafe when the saved value names none, so a damaged save
    // still leads somewhere.
    const int index = SceneFlow::SavedCafe(engine);
    Log::Info("{}", index);
    const std::shared_ptr<const SceneLoadOperation> load = engine.LoadSceneAsync(index);
    // The scene, and this routine with it, goes when the cafe comes in.
    while (!load->isDone) co_await Wait::NextFrame();
}

CAFE_REGISTER(LoadingScene) { type.Base<Behaviour>().Field("bar", &LoadingScene::bar); }

}  // namespace cafe

#include "game/services/scene_changer.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/saved_keys.hpp"
#include "game/services/scene_flow.hpp"

namespace cafe {

using namespace engine;

void SceneChanger::OnTriggerEnter(Collider&) {
    if (leaving_) return;
    Engine& engine = Engine::Current();
    if (engine.sceneCount() <= SceneFlow::kMapScene) {
        Log::Info("SceneChanger '{}': this build has no map scene", gameObject().name);
        return;
    }
    leaving_ = true;
    // A scene opened from a file (a test fixture) is no cafe of the build: nothing to remember.
    const int here = gameObject().scene() ? gameObject().scene()->buildIndex() : -1;
    if (SceneFlow::IsCafe(engine, here)) Prefs::SetInt(SavedKeys::PlayerHubPlace, here - 1);
    engine.LoadScene(SceneFlow::kMapScene);
}

CAFE_REGISTER(SceneChanger) { type.Base<Behaviour>(); }

}  // namespace cafe

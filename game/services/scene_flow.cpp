/*
 * Decides which build indices are cafes and turns the saved place into one of them. SavedCafe
 * passes its result through IsCafe, so both share one rule.
 */
#include "game/services/scene_flow.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe::SceneFlow {

bool IsCafe(const engine::Engine& engine, int buildIndex) {
    return buildIndex > kLoadingScene && buildIndex < engine.sceneCount() &&
           buildIndex != kMapScene;
}

int SavedCafe(const engine::Engine& engine) {
    const int place = engine::Prefs::GetInt(SavedKeys::PlayerHubPlace, 0);
    // Summed in 64 bits: any saved int names a scene or none, never an overflow.
    const long long index = static_cast<long long>(place) + 1;
    // The bounds come before the cast, so the value fits an int. A saved 1 opens scene 2, while a
    // saved 2 would mean scene 3, the map, and falls through to the first cafe.
    if (index >= 0 && index <= engine.sceneCount() && IsCafe(engine, static_cast<int>(index)))
        return static_cast<int>(index);
    engine::Log::Info("{} {} names no cafe; opening the first", SavedKeys::PlayerHubPlace, place);
    return kFirstCafe;
}

}  // namespace cafe::SceneFlow

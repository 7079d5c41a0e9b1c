#pragma once
// The build list of the game's scenes, and which of them a saved "PlayerHubPlace" may open.
namespace engine {
class Engine;
}

namespace cafe::SceneFlow {

inline constexpr int kLoadingScene = 0;
inline constexpr int kFirstCafe = 1;
inline constexpr int kMapScene = 3;

// Whether that build index is a cafe of this build (not the loading scene, not the map).
bool IsCafe(const engine::Engine& engine, int buildIndex);
// The cafe that "PlayerHubPlace" names (its value + 1); the first cafe when the value names
// none (a damaged or foreign save), with a console line.
int SavedCafe(const engine::Engine& engine);

}  // namespace cafe::SceneFlow

/*
 * At start the trigger finds its game and hands over its own transform as the player's waiting
 * place; later, a player walking in asks that game to start, and the game decides.
 */
#include "game/minigames/mini_game_trigger.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/minigames/mini_game.hpp"

namespace cafe {

using namespace engine;

void MiniGameTrigger::Start() {
    connectedMiniGame = gameObject().GetComponentInParent<MiniGame>(true);
    if (!connectedMiniGame) {
        Log::Line("MiniGame not connected!");
        return;
    }
    connectedMiniGame->SetMiniGameTrigger(&transform());
}

void MiniGameTrigger::OnTriggerEnter(Collider& other) {
    // Other layers are ignored, as is everyone when no game was found.
    if (other.gameObject().layer() != kPlayerLayer || !connectedMiniGame) return;
    connectedMiniGame->Try_StartMiniGame(other.gameObject());
}

CAFE_REGISTER(MiniGameTrigger) {
    type.Base<Behaviour>().Field("connectedMiniGame", &MiniGameTrigger::connectedMiniGame);
}

}  // namespace cafe

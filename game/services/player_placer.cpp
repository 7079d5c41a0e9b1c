/*
 * Reads the saved spot index once at Start and moves the object that carries MoneyFlow to that
 * spot, together with its NavAgent if it has one.
 */
#include "game/services/player_placer.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/store/prefs.hpp"
#include "game/economy/money_flow.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

void PlayerPlacer::Start() {
    const int place = Prefs::GetInt(SavedKeys::PlayerHubPlace, 0);
    // These tests run left to right and guard the indexing: pos[place] is read only once place is
    // known to lie inside the list. An empty list refuses every place.
    if (place < 0 || static_cast<std::size_t>(place) >= pos.size() || !pos[place]) {
        Log::Info("PlayerPlacer '{}': no spot {} on the map", gameObject().name, place);
        return;
    }
    if (!MoneyFlow::Instance) return;
    GameObject& player = MoneyFlow::Instance->gameObject();
    const Vector3 at = pos[place]->position();
    player.transform().set_position(at);
    // The agent keeps its own place on the mesh: it is put there too.
    if (auto* agent = player.GetComponent<NavAgent>()) agent->Warp(at);
}

CAFE_REGISTER(PlayerPlacer) { type.Base<Behaviour>().Field("pos", &PlayerPlacer::pos); }

}  // namespace cafe

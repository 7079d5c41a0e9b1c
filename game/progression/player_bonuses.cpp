/*
 * Plays a booster's particle effect for a given time, in a routine that StartEffect launches on
 * the component reached through Instance.
 */
#include "game/progression/player_bonuses.hpp"

#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"

namespace cafe {

using namespace engine;

PlayerBonuses* PlayerBonuses::Instance = nullptr;

void PlayerBonuses::Awake() { Instance = this; }

void PlayerBonuses::OnDestroy() {
    // A newer component that has already taken Instance keeps it.
    if (Instance == this) Instance = nullptr;
}

void PlayerBonuses::StartEffect(int id, float duration) {
    StartRoutine(ManageEffect(id, duration));
}

Routine PlayerBonuses::ManageEffect(int id, float duration) {
    if (id < 0 || id >= static_cast<int>(effects.size()) || !effects[id]) co_return;
    Ref<ParticleEffect> effect = effects[id];
    effect->Play();
    co_await Wait::Seconds(duration);
    // Tested again because the effect may be destroyed during the wait.
    if (effect) effect->Stop();
}

CAFE_REGISTER(PlayerBonuses) { type.Base<Behaviour>().Field("effects", &PlayerBonuses::effects); }

}  // namespace cafe

/*
 * Sets two animator flags and the weight of layer 1 once at start, and does nothing when
 * `animator` is not set.
 */
#include "game/services/zero_scene_player.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/registry.hpp"

namespace cafe {

using namespace engine;

void ZeroScenePlayer::Start() {
    if (!animator) return;
    animator->SetBool("isRunning", true);
    animator->SetBool("Holding", true);
    animator->SetLayerWeight(1, 1);
}

CAFE_REGISTER(ZeroScenePlayer) {
    type.Base<Behaviour>().Field("animator", &ZeroScenePlayer::animator);
}

}  // namespace cafe

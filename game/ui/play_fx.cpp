/*
 * Restarts the tween found on the same object at every enable, and makes the particle effect
 * playable by name from content.
 */
#include "game/ui/play_fx.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/tween/tween_animation.hpp"

namespace cafe {

using namespace engine;

void PlayFX::OnEnable() {
    // Looked up afresh on each enable; without an animation the panel simply appears.
    auto* animation = GetComponent<TweenAnimation>();
    if (!animation) {
        Log::Info("PlayFX '{}': no tween animation on the object to replay", gameObject().name);
        return;
    }
    animation->Restart();  // from its start pose, even when it was playing
}

void PlayFX::FXPlay() {
    // With no effect assigned the call does nothing.
    if (fx) fx->Play();
}

CAFE_REGISTER(PlayFX) {
    type.Base<Behaviour>().Field("fx", &PlayFX::fx).Method("FXPlay", &PlayFX::FXPlay);
}

}  // namespace cafe

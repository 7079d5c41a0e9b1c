/*
 * NoInternet starts the object's LegacyAnimation, and LateUpdate copies its playing state onto the
 * first child, so nothing has to hide the notice when the clip ends. Awake publishes the object
 * through Instance.
 */
#include "game/services/no_internet_indicator.hpp"

#include "engine/anim/legacy_animation.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace cafe {

using namespace engine;

NoInternetIndicator* NoInternetIndicator::Instance = nullptr;

void NoInternetIndicator::Awake() { Instance = this; }

void NoInternetIndicator::OnDestroy() {
    // Another notice may have taken Instance in its own Awake, and that one must stay reachable.
    if (Instance == this) Instance = nullptr;
}

void NoInternetIndicator::NoInternet() {
    if (auto* clip = GetComponent<LegacyAnimation>())
        clip->Play();
    else
        Log::Info("NoInternetIndicator '{}': no clip to play", gameObject().name);
}

void NoInternetIndicator::LateUpdate() {
    const auto& children = transform().children();
    if (children.empty()) return;
    const auto* clip = GetComponent<LegacyAnimation>();
    GameObject& look = children[0]->gameObject();
    // Without an animation this is false, which keeps the child hidden.
    const bool playing = clip && clip->isPlaying();
    if (look.activeSelf() != playing) look.SetActive(playing);
}

CAFE_REGISTER(NoInternetIndicator) {
    type.Base<Behaviour>().Method("NoInternet", &NoInternetIndicator::NoInternet);
}

}  // namespace cafe

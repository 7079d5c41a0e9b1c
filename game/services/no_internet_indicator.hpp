#pragma once
// NoInternetIndicator: the small on-screen notice that plays when a rewarded video was asked
// for and none is available (no network, or the mediation has none loaded).
#include "engine/core/component.hpp"

namespace cafe {

class NoInternetIndicator : public engine::Behaviour {
  public:
    // The notice of the scene, set on creation.
    static NoInternetIndicator* Instance;

    void Awake() override;
    void OnDestroy() override;
    // Plays the notice's clip (the object's default clip) from its start.
    void NoInternet();
    // The notice's look, its first child, is shown while the clip plays.
    void LateUpdate() override;
};

}  // namespace cafe

#pragma once
// PlayFX: replays the authored tween animation on its object each time the object is switched
// on (a panel that pops in), and plays its particle effect when asked (`FXPlay`, for clip
// events and controls of the scene; no code calls it).
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class ParticleEffect;
}

namespace cafe {

class PlayFX : public engine::Behaviour {
  public:
    engine::Ref<engine::ParticleEffect> fx;

    void OnEnable() override;
    void FXPlay();
};

}  // namespace cafe

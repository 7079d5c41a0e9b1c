#pragma once
// MiniGameTrigger: the trigger volume under a mini-game's station that starts the game when
// the player walks in. It also tells the game where the player is to wait while playing.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace cafe {

class MiniGame;

class MiniGameTrigger : public engine::Behaviour {
  public:
    engine::Ref<MiniGame> connectedMiniGame;  // found among the trigger's parents at start

    // The player's collision layer.
    static constexpr int kPlayerLayer = 3;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace cafe

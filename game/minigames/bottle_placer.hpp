#pragma once
// BottlePlacer: the bottle stand, where the player stocks a fridge in a short mini-game and
// customers fetch water. Only what the walk-in customer uses is here so far: the spot a
// customer walks to and handing out a bottle. The bottle game fills in the rest later.
#include "engine/core/ref.hpp"
#include "game/minigames/mini_game.hpp"

namespace cafe {

class BottlePlacer : public MiniGame {
  public:
    engine::Ref<engine::Transform> playerTarget;  // where the player plays and a customer stands

    // The frame's start-up step; the player then waits at `playerTarget`.
    void Start() override;

    // The stand's last bottle, handed over (and paid into the stand's pile), or null when the
    // stand holds none. The stand holds no bottles until the bottle game stocks it.
    virtual engine::GameObject* GetBottle();
};

}  // namespace cafe

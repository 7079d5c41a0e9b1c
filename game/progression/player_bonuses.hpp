#pragma once
// PlayerBonuses: the booster effects on the player's character, one particle effect per
// booster (0 profit, 1 capacity, 2 speed), each playing while its booster lasts.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class ParticleEffect;
}

namespace cafe {

class PlayerBonuses : public engine::Behaviour {
  public:
    static PlayerBonuses* Instance;
    std::vector<engine::Ref<engine::ParticleEffect>> effects;

    void Awake() override;
    void OnDestroy() override;
    void StartEffect(int id, float duration);
    // Plays effect `id` for `duration` seconds.
    engine::Routine ManageEffect(int id, float duration);
};

}  // namespace cafe

#pragma once
// PlayerPlacer: on the map, puts the player in front of the cafe last left (the spot of index
// "PlayerHubPlace"; spot 0 on a fresh install).
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Transform;
}

namespace cafe {

class PlayerPlacer : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::Transform>> pos;  // by "PlayerHubPlace"

    void Start() override;
};

}  // namespace cafe

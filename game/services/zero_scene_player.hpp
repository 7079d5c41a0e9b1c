#pragma once
// ZeroScenePlayer: the figure on the loading screen, running with a stack in its arms.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Animator;
}

namespace cafe {

class ZeroScenePlayer : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> animator;

    void Start() override;
};

}  // namespace cafe

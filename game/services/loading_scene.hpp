#pragma once
// LoadingScene: the first scene of a launch. A moment after it starts it opens the cafe the
// player last left for the map ("PlayerHubPlace" + 1; the first cafe on a fresh install),
// while its bar stands on screen.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Image;
}

namespace cafe {

class LoadingScene : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> bar;  // the loading bar, as the scene authors it

    void Start() override;
    engine::Routine LoadAsyncScene();
};

}  // namespace cafe

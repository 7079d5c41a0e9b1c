#pragma once
// Billboard: a world-space panel (an order bubble, a price tag) kept parallel to the screen:
// it looks along the main camera's forward direction rather than at the camera's position.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace cafe {

class Billboard : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> camera;  // the main camera's transform
    bool alwaysLookAt = false;              // face the camera again after every frame

    // Turns the panel to face along the camera's forward direction.
    void LookAtCamera();

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

  private:
    void TakeMainCamera();
};

}  // namespace cafe

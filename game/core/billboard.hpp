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
    // The versions of the panel's and the camera's transforms after the last turn: while
    // both hold, the same turn would be made again, so the frame's turn is left out.
    struct Turned {
        int eyeId = 0;  // the camera's transform, by instance id
        unsigned eyeVersion = 0;
        unsigned ownVersion = 0;
        Turned() = default;
        Turned(const Turned&) {}  // a copy has a transform of its own and turns anew
        Turned& operator=(const Turned&) { return *this; }
    };
    Turned turned_;
};

}  // namespace cafe

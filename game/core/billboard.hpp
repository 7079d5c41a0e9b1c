#pragma once
// Billboard: a world-space panel (an order bubble, a price tag) kept parallel to the screen:
// it looks along the main camera's forward direction rather than at the camera's position.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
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
    // What the last turn was worked out from, and the local rotation it wrote: while all of
    // it holds bit for bit, the same turn would be written again (a standing client's bubble
    // while the camera only slides after the player), so the frame's turn is left out.
    struct Turned {
        bool made = false;
        int eyeId = 0, parentId = 0;  // the camera's transform and the panel's parent
        engine::Vector3 at{0, 0, 0}, eyeForward{0, 0, 0};
        engine::Quaternion parentRotation{1, 0, 0, 0}, local{1, 0, 0, 0};
        Turned() = default;
        Turned(const Turned&) {}  // a copy has a transform of its own and turns anew
        Turned& operator=(const Turned&) { return *this; }
    };
    bool StillTurned(const engine::Transform& eye) const;
    Turned turned_;
};

}  // namespace cafe

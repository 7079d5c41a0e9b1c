#pragma once
// StickmanController: the test character's mouse-driven walker. Holding the primary pointer
// button walks it forward; the pointer's movement turns it (pitch, yaw or both) within bounds.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Animator;
}

namespace cafe {

class StickmanController : public engine::Behaviour {
  public:
    enum class RotationAxis { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

    RotationAxis axes = RotationAxis::MouseXAndY;
    float sensitivityHor = 9;
    float sensitivityVer = 9;
    float minVert = -30;
    float maxVert = 40;
    float minHor = -20;
    float maxHor = 20;
    float _rotationX = 0;  // pitch, degrees
    float _rotationY = 0;  // yaw, degrees
    float _speed = 3;      // units per second
    engine::Ref<engine::Animator> _animator;
    bool _isBoundedHorizontaly = false;
    bool goForward = false;
    std::string idle = "Idle";           // the animator state it stands in
    std::string walk = "Walk Forwards";  // the animator state it walks in

    void Update() override;

  private:
    void UpdatePitch();
    void UpdateYaw();
};

}  // namespace cafe

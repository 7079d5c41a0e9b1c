#pragma once
// PlayerMovement: walks the player's character where the on-screen joystick points. The
// character is steered only through its navigation agent: while the stick is held, every frame
// puts the agent's destination a short way ahead in the stick's direction; letting go clears
// the path once. Other parts freeze the player by disabling this component and send it
// somewhere with GoTo.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Joystick;
class NavAgent;
}  // namespace engine

namespace cafe {

class PlayerMovement : public engine::Behaviour {
  public:
    engine::Ref<engine::NavAgent> agent;     // taken at start from the same object
    engine::Ref<engine::Joystick> joystick;  // the on-screen joystick (the scene's first if unset)
    float mult = 1;       // how far ahead, per unit of deflection, the destination is put
    bool invert = false;  // reverses the joystick's direction
    bool stay = true;     // the joystick is released and the path was cleared

    // Re-centres the joystick and walks the agent to `target`, without changing `stay`.
    void GoTo(engine::Vector3 target);
    void GoTo(const engine::Transform& target);
    // For content and scripts: to that object's position (null: nothing happens).
    void GoTo(engine::GameObject* target);

    void Start() override;
    void Update() override;
};

}  // namespace cafe

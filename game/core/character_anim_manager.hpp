#pragma once
// CharacterAnimManager: on every character model (player, workers, customers). Switches the
// model's animator between idle and running from its agent's speed ("isRunning" false only
// once the agent stands exactly still), and receives the action clips' middle and end events.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace cafe {

class CharacterAnimManager : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;   // on the same object, taken at start
    engine::Ref<engine::NavAgent> agent;  // among the model's parents, taken at start
    bool run = false;                     // "isRunning" was last set true
    bool isAnimation = false;             // an action clip plays (set by the customer and the cook)
    bool isAnimationCenter = false;       // the action clip passed its middle
    float agentVelocity = 0;              // the agent's speed, every frame

    // Called by the action clips: at their end and at their middle.
    void StopAnim();
    void AnimationCenter();

    void Start() override;
    void Update() override;
};

}  // namespace cafe

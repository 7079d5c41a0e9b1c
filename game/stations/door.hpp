#pragma once
// Door: the swinging double door of a doorway, a trigger volume across it. Whoever walks in
// (the player, a worker, a customer) swings both leaves open away from the side they come
// from; the first one to step out of the volume swings them shut again.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace cafe {

class Door : public engine::Behaviour {
  public:
    static constexpr float kSwingTime = 0.5f;  // seconds a leaf takes to open or close

    bool vertical = false;  // false: the doorway is crossed along X; true: along Z
    engine::Ref<engine::Transform> doorL;
    engine::Ref<engine::Transform> doorR;
    float openAngle = 90;  // degrees

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The left leaf's local Y angle when someone enters from `otherCoord` (its X, or its Z
    // when vertical) across a door at `doorCoord`; the right leaf takes the opposite angle.
    float LeftLeafAngle(float otherCoord, float doorCoord) const;

  private:
    void SwingTo(float leftAngle);
};

}  // namespace cafe

#pragma once
// ClientCrowd: one passer-by. It keeps one of its looks and walks its circuit of points round
// and round, aiming near each point rather than at it.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace cafe {

class ClientCrowd : public engine::Behaviour {
  public:
    static constexpr float kArriveDistance = 0.5f;

    engine::Ref<engine::NavAgent> agent;
    std::vector<engine::Ref<engine::GameObject>> variants;
    std::vector<engine::Ref<engine::Transform>> points;
    int destPoint = 0;  // index of the next point
    engine::Ref<engine::Animator> anim;

    void InitClient(const std::vector<engine::Ref<engine::Transform>>& newPoints);
    void FixedUpdate() override;
    void GoToNextPoint();
};

}  // namespace cafe

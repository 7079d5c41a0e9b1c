#pragma once
// UiTransformFollower: keeps a screen-space element (the worker's speed-up button) over a
// world object, placing it at that object's screen point after every per-frame step. Its click
// action can be swapped, so one button can serve whichever worker is making the offer.
#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Button;
class Transform;
}  // namespace engine

namespace cafe {

class UiTransformFollower : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> followTransform;  // none: the element stays where it is
    engine::Ref<engine::Button> button;              // authored, or the one on this object

    void SetFollowTransform(engine::Transform& target) { followTransform = &target; }
    void SetFollowTransform() { followTransform = nullptr; }
    // Replaces every click listener of the button with one that invokes `action`.
    void SetFunction(std::function<void()> action);

    void LateUpdate() override;

    // For content and scripts (null: the follower lets go).
    void SetFollowTransformFrom(engine::Transform* target) { followTransform = target; }
};

}  // namespace cafe

/*
 * Places the element at the screen point of a followed world object and rebinds the click of its
 * button. The target and the click action are set independently, so whoever takes over the button
 * has to set both.
 */
#include "game/ui/ui_transform_follower.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/camera.hpp"

namespace cafe {

using namespace engine;

void UiTransformFollower::SetFunction(std::function<void()> action) {
    // An authored button is kept; otherwise the one found here is stored for later calls.
    if (!button) button = GetComponent<Button>();
    if (!button) {
        Log::Info("UiTransformFollower '{}': no button to bind a click to", gameObject().name);
        return;
    }
    // Clearing first keeps a click from also running the action of the previous owner.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

void UiTransformFollower::LateUpdate() {
    if (!followTransform) return;
    const Camera* camera = Camera::main();
    // With no target or no main camera the element keeps its last position.
    if (!camera) return;
    const Vector3 screen = camera->WorldToScreenPoint(followTransform->position());
    // The element lies in the canvas plane; the point's depth is no position on screen.
    transform().set_position({screen.x, screen.y, 0});
}

CAFE_REGISTER(UiTransformFollower) {
    type.Base<Behaviour>()
        .Field("followTransform", &UiTransformFollower::followTransform)
        .Field("button", &UiTransformFollower::button)
        .Method("SetFollowTransform", &UiTransformFollower::SetFollowTransformFrom);
}

}  // namespace cafe

/*
 * Looks a button up by the call wired to its click, tells whether it can be pressed, and begins a
 * touch at its middle once a UI raycast there resolves to that same button.
 */
#include "app/bot_touch.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/uirect.hpp"
#include "engine/ui/uisystem.hpp"

namespace cafe::app {

using namespace engine;

Button* ButtonCalling(Scene& scene, const Component& target, const std::string& method) {
    // The first match wins and is returned whether or not it can be pressed; Pressable answers
    // that separately.
    for (Button* b : scene.FindObjectsOfType<Button>(true))
        for (const EventCall& call : b->onClick.calls)
            if (call.method == method &&
                (call.target.get() == &target || call.target.get() == &target.gameObject()))
                return b;
    return nullptr;
}

bool Pressable(const Button* button) {
    return button && button->isActiveAndEnabled() && button->IsInteractable();
}

bool TouchButton(Button& button) {
    const UIRect* rect = UIRect::Of(button.gameObject());
    Scene* scene = button.gameObject().scene();
    if (!rect || !scene) return false;
    Vector3 middle{0, 0, 0};
    // Each corner weighs a quarter: x values 10, 10, 30 and 30 give 20.
    for (const Vector3& corner : rect->WorldCorners()) middle += corner * 0.25f;
    const Vector2 at{middle.x, middle.y};
    // Tested before BeginTouch, so a false return leaves no touch to lift.
    if (UISystem::HandlerOf(scene->System<UISystem>().Raycast(at)) != &button) return false;
    Input::BeginTouch(at);
    return true;
}

}  // namespace cafe::app

/*
 * Keeps the target graphic's tint in step with interactability and the press count: it is set on
 * enable, again in each LateUpdate, and put back to normalColor on disable. Not being interactable
 * outranks being pressed.
 */
#include "engine/ui/selectable.hpp"

#include "engine/core/registry.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"

namespace engine {

Notification Selectable::clicked;

// presses_ is absent from this list and so starts at 0; a field added to the class must be added
// here too, or copies lose it.
Selectable::Selectable(const Selectable& other)
    : Behaviour(other),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      normalColor(other.normalColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor) {}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::GroupsAllowInteraction(gameObject());
}

Color Selectable::StateColor() const {
    if (!IsInteractable()) return disabledColor;
    if (pressed()) return pressedColor;
    return normalColor;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetComponent<Image>());
}

void Selectable::OnEnable() { ApplyTint(StateColor()); }

void Selectable::OnDisable() {
    // A finger may still be down at this moment; without the reset the element would come back
    // looking pressed.
    presses_ = 0;
    ApplyTint(normalColor);
}

void Selectable::LateUpdate() { ApplyTint(StateColor()); }

void Selectable::ApplyTint(Color c) {
    if (Graphic* g = targetGraphic.get()) g->tint = c;
}

CAFE_REGISTER(Selectable) {
    type.Base<Behaviour>()
        .Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}

}  // namespace engine

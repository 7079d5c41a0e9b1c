/*
 * Sends pointer and script clicks through one check, then raises the clicked event before running
 * the onClick calls.
 */
#include "engine/ui/button.hpp"

#include "engine/core/registry.hpp"

namespace engine {

void Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    clicked.Raise();
    onClick.Invoke();
}

void Button::OnPointerClick() { Click(); }

CAFE_REGISTER(Button) {
    type.Base<Selectable>().Field("onClick", &Button::onClick).Method("Click", &Button::Click);
}

}  // namespace engine

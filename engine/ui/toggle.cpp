/*
 * Flips a value, shows or hides the check mark and announces the change. A click passes through
 * Click, which checks the state and raises the shared notification, then SetIsOn, which updates
 * the mark before Invoke runs the authored calls and after them the listeners.
 */
#include "engine/ui/toggle.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

ToggleEvent& ToggleEvent::operator=(const ToggleEvent& other) {
    // Without this test, assigning an event to itself would clear its own listeners.
    if (this != &other) {
        calls = other.calls;
        listeners.clear();
    }
    return *this;
}

int ToggleEvent::AddListener(std::function<void(bool)> f) {
    int id = 1;
    // One above the highest id in use: with 1 and 3 present the next is 4. Once the highest is
    // removed its number is given out again, so drop an id after removing it.
    for (auto& l : listeners) id = std::max(id, l.first + 1);
    listeners.emplace_back(id, std::move(f));
    return id;
}

void ToggleEvent::RemoveListener(int id) {
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const auto& l) { return l.first == id; }),
                    listeners.end());
}

void ToggleEvent::Invoke(bool value) const {
    auto authored = calls.calls;  // a call may change the lists
    for (auto& call : authored) {
        Object* t = call.target.get();
        if (!t) continue;
        // An authored argument is passed as it stands, whatever the new value is.
        Json arg = call.argument.is_null() ? Json(value) : call.argument;
        if (auto* c = dynamic_cast<Component*>(t))
            Registry::Call(*c, call.method, arg);
        else if (auto* o = dynamic_cast<GameObject*>(t))
            Registry::Call(*o, call.method, arg);
    }
    // Copied only after the authored calls, so a listener they add is called in this round.
    auto copy = listeners;
    for (auto& l : copy) l.second(value);
}

void Toggle::SetIsOn(bool value) {
    if (isOn == value) return;
    // Stored before the announcement, so a listener that sets the same value again returns at once
    // instead of recursing.
    isOn = value;
    ShowCheckMark();
    onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn = value;
    ShowCheckMark();
}

void Toggle::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    clicked.Raise();
    SetIsOn(!isOn);
}

void Toggle::OnPointerClick() { Click(); }

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowCheckMark();
}

void Toggle::LateUpdate() {
    Selectable::LateUpdate();
    ShowCheckMark();  // isOn may have been written directly
}

void Toggle::ShowCheckMark() {
    if (Graphic* g = graphic.get())
        if (g->enabled() != isOn) g->set_enabled(isOn);
}

CAFE_REGISTER_RECORD(ToggleEvent) { type.Field("calls", &ToggleEvent::calls); }

CAFE_REGISTER(Toggle) {
    type.Base<Selectable>()
        .Field("isOn", &Toggle::isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn)
        .Method("Click", &Toggle::Click);
}

}  // namespace engine

#pragma once
// Toggle: an on/off switch (the haptics switch of the settings panel). A click flips it; its
// check-mark graphic is shown only while it is on; each change of value is announced to the
// authored calls and to the game's listeners with the new value.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/event_list.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

// The value-changed calls of a toggle. Authored calls of a method with a bool argument and
// no authored argument receive the new value.
struct ToggleEvent {
    EventList calls;
    std::vector<std::pair<int, std::function<void(bool)>>> listeners;

    ToggleEvent() = default;
    // The game's listeners belong to the original; a copy keeps the authored calls only.
    ToggleEvent(const ToggleEvent& other) : calls(other.calls) {}
    ToggleEvent& operator=(const ToggleEvent& other);

    int AddListener(std::function<void(bool)> f);
    void RemoveListener(int id);
    // The game's listeners; the authored calls stay.
    void RemoveAllListeners() { listeners.clear(); }
    void Invoke(bool value) const;
};

class Graphic;

class Toggle : public Selectable {
  public:
    bool isOn = true;
    Ref<Graphic> graphic;  // the check mark
    ToggleEvent onValueChanged;

    // Sets the value; announces it when it changed.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    // A click as a player would make it (only when active, enabled and interactable).
    void Click();
    void OnPointerClick() override;

    void OnEnable() override;
    void LateUpdate() override;

  private:
    void ShowCheckMark();
};

}  // namespace engine

#pragma once
// Button: runs its click calls when a finger or the pointer goes down and comes up over it,
// or when a script clicks it. The calls are the authored ones of the scene followed by those
// the game added (AddListener / RemoveListener / RemoveAllListeners).
#include "engine/core/event_list.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

class Button : public Selectable {
  public:
    EventList onClick;

    // A click as a player would make it: nothing happens unless the button is active,
    // enabled and interactable.
    void Click();
    void OnPointerClick() override;
};

}  // namespace engine

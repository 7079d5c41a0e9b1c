#pragma once
// ToppingReveal: a small display that shows its topping objects one by one, half a second
// apart, and the cheese two seconds after that (a dish being topped, for a menu or a panel).
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace cafe {

class ToppingReveal : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::GameObject>> objects;  // shown in order
    engine::Ref<engine::GameObject> cheese;                // shown last

    static constexpr float kStep = 0.5f;         // between two objects, and after the last
    static constexpr float kCheeseDelay = 2.0f;  // more before the cheese

    // Hides everything and starts the reveal.
    void Start() override;
    engine::Routine Activation();
};

}  // namespace cafe

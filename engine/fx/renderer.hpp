#pragma once
// Renderer: what the window front end draws for an object, and where. There is no art in
// the cafe: every look is mesh shapes and sprites with colours. Disabling a renderer hides
// it (the carried stack hides its items that way); its bounds stay valid.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/fx/bounds.hpp"

namespace engine {

class Renderer : public Behaviour {
  public:
    Color color;  // alpha below 1 draws see-through

    // The box around what is drawn, in world space.
    virtual Bounds bounds() const = 0;
};

}  // namespace engine

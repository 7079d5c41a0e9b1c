#pragma once
// Graphic: something a canvas draws (an image or a text label) and that can catch touches.
// Its colour is what the scene or the game sets; the tint is what a button puts over it to
// show its state; the front end draws colour x tint x the canvas groups' alpha.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class UIRect;
class Canvas;

class Graphic : public Behaviour {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    Color tint{1, 1, 1, 1};  // set by a button's state, not authored

    // Every element needs a rectangle; one is added when the object has none.
    void Awake() override;
    UIRect* rect() const;
    // The canvas this graphic is drawn on: the nearest among its parents.
    Canvas* canvas() const;
    // Colour x tint x the alpha of the canvas groups above it.
    Color drawColor() const;
};

}  // namespace engine

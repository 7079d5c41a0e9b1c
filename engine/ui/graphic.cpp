/*
 * Makes sure a drawn element has a rectangle once it wakes, and mixes its final colour on request
 * from its own fields and the groups above it.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/registry.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/uirect.hpp"

namespace engine {

void Graphic::Awake() {
    if (!GetComponent<UIRect>()) gameObject().AddComponent<UIRect>();
}

UIRect* Graphic::rect() const { return UIRect::Of(gameObject()); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

// Only the groups' alphas are clamped: colour alpha 0.8, tint alpha 0.5 and one group at 0.5 give
// 0.2.
Color Graphic::drawColor() const {
    float a = CanvasGroup::EffectiveAlpha(gameObject());
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * a};
}

CAFE_REGISTER(Graphic) {
    type.Base<Behaviour>()
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine

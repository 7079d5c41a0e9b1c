/*
 * Shapes a tween's raw progress with closed-form curves and registers each curve's name with the
 * enum registry during static initialization, so a new ease needs both a case in the switch and a
 * row in the table.
 */
#include "engine/tween/ease.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"

namespace engine {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The ends are exact whatever the curve's arithmetic gives.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // Two mirrored parabolas that meet at 0.5: t 0.25 gives 0.125 and t 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutSine:
            return 0.5f * (1.0f - std::cos(3.14159265358979f * t));
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            float u = t - 1.0f;
            // u runs from -1 to 0; the curve peaks at about 1.1 near t 0.58, then falls back to 1.
            return 1.0f + u * u * ((s + 1.0f) * u + s);
        }
    }
    return t;
}

namespace {
const bool registered = [] {
    RegisterEnum<Ease>("Ease", {{"Linear", Ease::Linear},
                                {"InQuad", Ease::InQuad},
                                {"OutQuad", Ease::OutQuad},
                                {"InOutQuad", Ease::InOutQuad},
                                {"OutCubic", Ease::OutCubic},
                                {"InOutSine", Ease::InOutSine},
                                {"OutBack", Ease::OutBack}});
    return true;
}();
}  // namespace

}  // namespace engine

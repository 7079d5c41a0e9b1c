/*
 * Turns the stored fill amount into the part to draw, and registers the image's fields and fill
 * methods by name.
 */
#include "engine/ui/image.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"

namespace engine {

float Image::shownFill() const {
    // The test is negated because NaN fails every comparison, while std::min(NaN, 1.0f) would pass
    // NaN on. So -0.5 gives 0 and 1.7 gives 1.
    if (!(fillAmount > 0)) return 0;  // also NaN
    return std::min(fillAmount, 1.0f);
}

CAFE_REGISTER(Image) {
    RegisterEnum<Image::FillMethod>("FillMethod", {{"None", Image::FillMethod::None},
                                                   {"Horizontal", Image::FillMethod::Horizontal},
                                                   {"Vertical", Image::FillMethod::Vertical},
                                                   {"Radial", Image::FillMethod::Radial}});
    type.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise);
}

}  // namespace engine

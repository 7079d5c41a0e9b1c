#pragma once
// Image: a coloured rectangle with an optional sprite (a name; the front end draws simple
// icons such as "coin" or "star" by name) that can be filled part-way, for progress bars
// and timers.
#include <string>

#include "engine/ui/graphic.hpp"

namespace engine {

class Image : public Graphic {
  public:
    // None draws the whole image; the others show `fillAmount` of it.
    enum class FillMethod { None, Horizontal, Vertical, Radial };

    std::string sprite;
    FillMethod fillMethod = FillMethod::None;
    // 0..1; values outside are kept as written and drawn clamped.
    float fillAmount = 1;
    // Where the fill starts: 0 left / bottom (radial: bottom), 1 right / top (radial: right),
    // 2 radial top, 3 radial left.
    int fillOrigin = 0;
    bool fillClockwise = true;

    // `fillAmount` clamped to 0..1, as drawn.
    float shownFill() const;
};

}  // namespace engine

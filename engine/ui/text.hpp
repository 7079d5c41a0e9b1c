#pragma once
// Text: a label (prices, counts, the money counter). Labels let touches through to what lies
// under them unless `raycastTarget` is set, so a price on a button never hides the button.
#include <string>

#include "engine/ui/graphic.hpp"

namespace engine {

class Text : public Graphic {
  public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    Text();

    std::string text;
    int fontSize = 40;  // canvas units (reference pixels)
    bool bold = false;
    Alignment alignment = Alignment::MiddleCenter;
};

}  // namespace engine

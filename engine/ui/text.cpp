/*
 * Gives labels their own values for two fields inherited from Graphic, and registers the label's
 * fields and alignment names.
 */
#include "engine/ui/text.hpp"

#include "engine/core/registry.hpp"

namespace engine {

Text::Text() {
    // Inherited members cannot stand in this constructor's initialiser list, so they are assigned
    // here, after Graphic's own defaults.
    color = {0.196f, 0.196f, 0.196f, 1};
    raycastTarget = false;
}

CAFE_REGISTER(Text) {
    using A = Text::Alignment;
    // Each enumerator is paired with its name by hand; one added to Alignment needs a row here.
    RegisterEnum<A>("TextAlignment", {{"UpperLeft", A::UpperLeft},
                                      {"UpperCenter", A::UpperCenter},
                                      {"UpperRight", A::UpperRight},
                                      {"MiddleLeft", A::MiddleLeft},
                                      {"MiddleCenter", A::MiddleCenter},
                                      {"MiddleRight", A::MiddleRight},
                                      {"LowerLeft", A::LowerLeft},
                                      {"LowerCenter", A::LowerCenter},
                                      {"LowerRight", A::LowerRight}});
    type.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("bold", &Text::bold)
        .Field("alignment", &Text::alignment);
}

}  // namespace engine

#pragma once
// Soft round shadows: each shape that casts one gets a dark blob on the flat top right
// below it (the floor, a table, a shelf), a little toward where the sun pushes it, fading
// and spreading the higher the shape floats. Far cheaper than a shadow map.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "render/draw_list.hpp"

namespace render {

struct ShadowBlob {
    glm::vec3 centre{0.0f};  // on the receiving surface
    glm::vec2 radius{0.0f};  // along world X and Z
    float opacity = 0.0f;
    // The part of the blob's square that shows, in radii from the centre along X and Z
    // (the whole blob spans -1 to 1); less where a higher floor covers the rest.
    glm::vec2 lo{-1.0f}, hi{1.0f};
};

struct Bounds {
    glm::vec3 lo{0.0f}, hi{0.0f};
};
// The world-space box around a shape.
Bounds ShapeBounds(const ShapeItem& shape);

void PlaceShadowBlobs(const std::vector<ShapeItem>& shapes, glm::vec3 lightDirection,
                      float strength, std::vector<ShadowBlob>& out);

}  // namespace render

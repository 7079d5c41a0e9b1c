#pragma once
// SpritePainter: paints the game's stand-in art (icons, soft blobs, chevrons) from simple
// shapes on a square canvas, with smooth edges from each shape's distance to the pixel.
// Coordinates run from 0 to 1 across the canvas with y up. The result is premultiplied.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "render/image.hpp"

namespace render {

class SpritePainter {
  public:
    explicit SpritePainter(int size);

    // Each shape is laid over what is there. `grow` widens it by that distance, which makes
    // an outline when a grown copy is painted first in a darker colour.
    void Disc(glm::vec2 centre, float radius, glm::vec4 color, float grow = 0.0f);
    void Ring(glm::vec2 centre, float radius, float width, glm::vec4 color);
    void Box(glm::vec2 centre, glm::vec2 half, float cornerRadius, glm::vec4 color,
             float grow = 0.0f);
    void Segment(glm::vec2 a, glm::vec2 b, float width, glm::vec4 color);
    // Any simple polygon, convex or not, points in either order.
    void Polygon(const std::vector<glm::vec2>& points, glm::vec4 color, float grow = 0.0f);
    // A soft round spot: `color.a` out to about half of `radius`, then fading to 0 there.
    void SoftSpot(glm::vec2 centre, float radius, glm::vec4 color);

    Image Finish() const;  // premultiplied RGBA

  private:
    template <class Distance>
    void Fill(glm::vec2 lo, glm::vec2 hi, glm::vec4 color, Distance distance);
    void Over(int x, int y, glm::vec4 color, float coverage);

    int size_;
    std::vector<glm::vec4> pixels_;  // premultiplied, bottom row first
};

// The points of a star with `points` tips, the first tip straight up.
std::vector<glm::vec2> StarPoints(glm::vec2 centre, float outer, float inner, int points);

}  // namespace render

/*
 * Works out the world-space box a sprite fills, and registers the sprite's fields and the names of
 * its draw modes.
 */
#include "engine/fx/sprite_renderer.hpp"

#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"

namespace engine {

Bounds SpriteRenderer::bounds() const {
    const glm::mat4& m = transform().localToWorldMatrix();
    glm::mat3 a(m);
    Vector3 c(m[3]);
    // The absolute value gives a sprite with a negative size the same box as its mirror image.
    Vector2 h = glm::abs(size) * 0.5f;
    if (faceCamera) {
        // Any turn toward the camera stays inside the sphere through the corners.
        Vector3 s = transform().lossyScale();
        float r = Magnitude(Vector3(h.x * s.x, h.y * s.y, 0));
        return Bounds(c, Vector3(2 * r));
    }
    Vector3 reach(0);
    // Each world axis gets the reach of both half edges along it: a 2 by 1 sprite turned 90
    // degrees about Z reaches 0.5 in X and 1 in Y.
    for (int i = 0; i < 3; ++i) reach[i] = std::abs(a[0][i] * h.x) + std::abs(a[1][i] * h.y);
    return Bounds(c, reach * 2.0f);
}

namespace {
const bool drawModeNames = [] {
    RegisterEnum<SpriteDrawMode>("SpriteDrawMode", {{"Simple", SpriteDrawMode::Simple},
                                                    {"Sliced", SpriteDrawMode::Sliced},
                                                    {"Tiled", SpriteDrawMode::Tiled}});
    return true;
}();
}  // namespace

CAFE_REGISTER(SpriteRenderer) {
    type.Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("size", &SpriteRenderer::size)
        .Field("drawMode", &SpriteRenderer::drawMode)
        .Field("faceCamera", &SpriteRenderer::faceCamera);
}

}  // namespace engine

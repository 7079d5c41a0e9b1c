#include "render/shadow_blobs.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "render/meshes.hpp"

namespace render {
namespace {

constexpr float kRestTolerance = 0.05f;  // a shape this far into its support still rests on it

bool HasFlatTop(Shape s) { return s == Shape::Box || s == Shape::Plane || s == Shape::Cylinder; }

}  // namespace

Bounds ShapeBounds(const ShapeItem& shape) {
    glm::vec3 half = ShapeHalfExtents(shape.shape);
    glm::vec3 centre(shape.world[3]);
    glm::vec3 reach(0.0f);
    for (int axis = 0; axis < 3; ++axis)
        reach += glm::abs(glm::vec3(shape.world[axis])) * half[axis];
    return {centre - reach, centre + reach};
}

void PlaceShadowBlobs(const std::vector<ShapeItem>& shapes, glm::vec3 lightDirection,
                      float strength, std::vector<ShadowBlob>& out) {
    out.clear();
    if (strength <= 0.0f) return;
    std::vector<Bounds> bounds;
    bounds.reserve(shapes.size());
    for (const ShapeItem& s : shapes) bounds.push_back(ShapeBounds(s));

    glm::vec3 light =
        glm::length(lightDirection) > 0 ? glm::normalize(lightDirection) : glm::vec3(0, -1, 0);
    // A sun near the horizon would throw the blob arbitrarily far; keep it under the shape.
    glm::vec2 lean = light.y < -0.2f ? glm::vec2(light.x, light.z) / -light.y : glm::vec2(0.0f);

    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const ShapeItem& caster = shapes[i];
        if (!caster.castShadow || caster.shape == Shape::Plane || caster.color.a < 0.3f) continue;
        const Bounds& b = bounds[i];
        glm::vec2 foot((b.lo.x + b.hi.x) * 0.5f, (b.lo.z + b.hi.z) * 0.5f);
        float support = -INFINITY;
        for (std::size_t j = 0; j < shapes.size(); ++j) {
            const Bounds& r = bounds[j];
            if (j == i || !HasFlatTop(shapes[j].shape) || shapes[j].color.a < 0.99f) continue;
            if (r.hi.y > b.lo.y + kRestTolerance || r.hi.y <= support) continue;
            if (foot.x < r.lo.x || foot.x > r.hi.x || foot.y < r.lo.z || foot.y > r.hi.z) continue;
            support = r.hi.y;
        }
        if (!std::isfinite(support)) continue;
        float height = std::max(b.lo.y - support, 0.0f);
        glm::vec2 half((b.hi.x - b.lo.x) * 0.5f, (b.hi.z - b.lo.z) * 0.5f);
        // The blob is solid to about half its radius, so it reaches well past the foot to
        // leave a soft rim showing around the shape.
        float spread = 1.4f + 0.12f * height;
        ShadowBlob blob;
        blob.centre =
            glm::vec3(foot.x + lean.x * height * 0.5f, support, foot.y + lean.y * height * 0.5f);
        blob.radius = half * spread + 0.05f;
        blob.opacity = std::min(strength, 1.0f) / (1.0f + height * 0.7f);
        out.push_back(blob);
    }
}

}  // namespace render

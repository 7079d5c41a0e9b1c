#include "render/shadow_blobs.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <vector>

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

namespace {

// The flat tops a blob can fall on, binned by where they lie on the ground, so that each
// caster looks only at the tops over its own cell instead of at every shape of the frame. A
// top is listed in every cell its rectangle reaches; one with no finite rectangle is looked
// at by every caster.
class SupportGrid {
  public:
    SupportGrid(const std::vector<ShapeItem>& shapes, const std::vector<Bounds>& bounds) {
        std::vector<std::size_t> tops;
        glm::vec2 lo(INFINITY), hi(-INFINITY);
        for (std::size_t j = 0; j < shapes.size(); ++j) {
            if (!HasFlatTop(shapes[j].shape) || shapes[j].color.a < 0.99f) continue;
            const Bounds& r = bounds[j];
            if (!Finite(r)) {
                everywhere_.push_back(j);
                continue;
            }
            tops.push_back(j);
            lo = glm::min(lo, glm::vec2(r.lo.x, r.lo.z));
            hi = glm::max(hi, glm::vec2(r.hi.x, r.hi.z));
        }
        if (tops.empty()) return;
        side_ = std::clamp(int(std::sqrt(float(tops.size()))), 1, kMostSide);
        lo_ = lo;
        const glm::vec2 span = hi - lo;
        scale_ = glm::vec2(span.x > 0 ? float(side_) / span.x : 0.0f,
                           span.y > 0 ? float(side_) / span.y : 0.0f);
        cells_.assign(std::size_t(side_) * std::size_t(side_), {});
        for (std::size_t j : tops) {
            const Bounds& r = bounds[j];
            const int x0 = Cell(r.lo.x, 0), x1 = Cell(r.hi.x, 0);
            const int z0 = Cell(r.lo.z, 1), z1 = Cell(r.hi.z, 1);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) cells_[Index(x, z)].push_back(j);
        }
    }

    // Calls `look` with every top that may lie under `foot`: all of those whose rectangle
    // holds it, and some others.
    template <class Look>
    void Under(glm::vec2 foot, const Look& look) const {
        for (std::size_t j : everywhere_) look(j);
        if (cells_.empty()) return;
        if (!std::isfinite(foot.x) || !std::isfinite(foot.y)) {
            for (const auto& cell : cells_)
                for (std::size_t j : cell) look(j);
            return;
        }
        for (std::size_t j : cells_[Index(Cell(foot.x, 0), Cell(foot.y, 1))]) look(j);
    }

  private:
    static constexpr int kMostSide = 64;
    static bool Finite(const Bounds& r) {
        return std::isfinite(r.lo.x) && std::isfinite(r.hi.x) && std::isfinite(r.lo.z) &&
               std::isfinite(r.hi.z);
    }
    std::size_t Index(int x, int z) const {
        return std::size_t(z) * std::size_t(side_) + std::size_t(x);
    }
    // Rising with the coordinate, so a point inside a rectangle falls in one of its cells.
    int Cell(float v, int axis) const {
        const float at = (v - lo_[axis]) * scale_[axis];
        if (!(at > 0.0f)) return 0;
        return std::min(int(at), side_ - 1);
    }

    int side_ = 0;
    glm::vec2 lo_{0.0f}, scale_{0.0f};
    std::vector<std::vector<std::size_t>> cells_;
    std::vector<std::size_t> everywhere_;
};

}  // namespace

void PlaceShadowBlobs(const std::vector<ShapeItem>& shapes, glm::vec3 lightDirection,
                      float strength, std::vector<ShadowBlob>& out) {
    out.clear();
    if (strength <= 0.0f) return;
    std::vector<Bounds> bounds;
    bounds.reserve(shapes.size());
    for (const ShapeItem& s : shapes) bounds.push_back(ShapeBounds(s));
    const SupportGrid grid(shapes, bounds);

    glm::vec3 light =
        glm::length(lightDirection) > 0 ? glm::normalize(lightDirection) : glm::vec3(0, -1, 0);
    // A sun near the horizon would throw the blob arbitrarily far; keep it under the shape.
    glm::vec2 lean = light.y < -0.2f ? glm::vec2(light.x, light.z) / -light.y : glm::vec2(0.0f);

    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const ShapeItem& caster = shapes[i];
        if (!caster.castShadow || caster.shape == Shape::Plane || caster.color.a < 0.3f) continue;
        const Bounds& b = bounds[i];
        glm::vec2 foot((b.lo.x + b.hi.x) * 0.5f, (b.lo.z + b.hi.z) * 0.5f);
        // The highest flat top under the foot that the shape rests on or floats above.
        float support = -INFINITY;
        grid.Under(foot, [&](std::size_t j) {
            const Bounds& r = bounds[j];
            if (j == i) return;
            if (r.hi.y > b.lo.y + kRestTolerance || r.hi.y <= support) return;
            if (foot.x < r.lo.x || foot.x > r.hi.x || foot.y < r.lo.z || foot.y > r.hi.z) return;
            support = r.hi.y;
        });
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

#include "render/floor_plan.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace render {
namespace {

bool Solid(const ShapeItem& s) { return s.color.a >= 0.999f; }

// A box or plane lying level with its sides along the world axes, its up axis straight up,
// thin for its width: a floor, a rug, a zone marker, but also a table top (which the band
// leaves out). Its world box is then the slab itself.
bool LevelSlab(const ShapeItem& s, const Bounds& b) {
    if (s.shape != Shape::Box && s.shape != Shape::Plane) return false;
    const glm::vec3 across(s.world[0]), up(s.world[1]), along(s.world[2]);
    if (!(up.y > 0.0f)) return false;
    auto alongAnAxis = [](glm::vec3 v) {
        const float slack = 1e-3f * glm::length(v);
        const bool level = std::abs(v.y) <= slack;
        return level && (std::abs(v.x) <= slack || std::abs(v.z) <= slack);
    };
    if (!alongAnAxis(across) || !alongAnAxis(along)) return false;
    const glm::vec3 size = b.hi - b.lo;
    if (!(size.x > 0.0f && size.z > 0.0f)) return false;
    return size.y < 0.06f || size.y < 0.05f * std::max(size.x, size.z);
}

// Rectangles on the ground are (low x, low z, high x, high z).
glm::vec4 Footprint(const Bounds& b) { return {b.lo.x, b.lo.z, b.hi.x, b.hi.z}; }

// Points on the edge of a slab count as on it: a wall standing at the edge of the floor is
// cut on the face it turns to the floor, where the floor's side hides what reaches below
// the floor's top.
constexpr float kEdge = 1e-3f;

bool Overlap(const Bounds& a, const glm::vec4& r) {
    return a.lo.x <= r.z + kEdge && a.hi.x >= r.x - kEdge && a.lo.z <= r.w + kEdge &&
           a.hi.z >= r.y - kEdge;
}

// Leaves in `out` what of each of `pieces` the rectangle `cutter` does not cover (a strip
// on each side of the covered part).
void Subtract(const std::vector<glm::vec4>& pieces, const glm::vec4& cutter,
              std::vector<glm::vec4>& out) {
    out.clear();
    for (const glm::vec4& p : pieces) {
        const glm::vec2 lo = glm::max(glm::vec2(p.x, p.y), glm::vec2(cutter.x, cutter.y));
        const glm::vec2 hi = glm::min(glm::vec2(p.z, p.w), glm::vec2(cutter.z, cutter.w));
        if (!(lo.x < hi.x && lo.y < hi.y)) {
            out.push_back(p);
            continue;
        }
        auto add = [&](glm::vec4 r) {
            if (r.x < r.z && r.y < r.w) out.push_back(r);
        };
        add({p.x, p.y, lo.x, p.w});
        add({hi.x, p.y, p.z, p.w});
        add({lo.x, p.y, hi.x, lo.y});
        add({lo.x, hi.y, hi.x, p.w});
    }
}

// A slab cut into more pieces than this is painted whole instead (its lower parts are then
// painted over, as the order allows).
constexpr std::size_t kMaxPieces = 32;

void Drop(FloorPlan& out) {
    out.floor.clear();
    out.pieces.clear();
    out.slabs.clear();
    out.slabTops.clear();
    std::fill(out.isFloor.begin(), out.isFloor.end(), std::uint8_t(0));
    std::fill(out.cut.begin(), out.cut.end(), std::uint8_t(0));
}

// A wide level slab above the floor (a hall's floor raised over the ground): drawn later with
// the depth test, it hides the floor under it but for a rim along its edges.
struct Cover {
    glm::vec4 footprint;
    float bottom, top;
    float reach;  // how far the farthest corner of its footprint lies from the camera, across
};

// Covers smaller than this are not worth the pieces they would cut the floor into.
constexpr float kMinCoverArea = 4.0f;
// A cover lies at least this far under the camera, so that no near plane cuts it: seen
// within a view of up to 120 degrees across, its points lie at least half as deep.
constexpr float kCoverUnderCamera = 4.0f;

std::vector<Cover> FindCovers(const std::vector<ShapeItem>& shapes,
                              const std::vector<Bounds>& bounds,
                              const std::vector<std::uint8_t>& drawn, glm::vec3 camera,
                              const FloorPlan& plan) {
    std::vector<Cover> covers;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Bounds& b = bounds[i];
        if (!drawn[i] || plan.isFloor[i] || !Solid(shapes[i]) || !LevelSlab(shapes[i], b) ||
            !(camera.y > b.hi.y + kCoverUnderCamera) ||
            !((b.hi.x - b.lo.x) * (b.hi.z - b.lo.z) >= kMinCoverArea))
            continue;
        float reach = 0.0f;
        for (float x : {b.lo.x, b.hi.x})
            for (float z : {b.lo.z, b.hi.z})
                reach = std::max(reach, glm::length(glm::vec2(x - camera.x, z - camera.z)));
        covers.push_back({Footprint(b), b.lo.y, b.hi.y, reach});
    }
    return covers;
}

// Takes from `parts` (of a floor slab from `low` to `high`) what `cover`, standing higher,
// hides from the camera. A view ray to a point of the slab comes up to the cover's bottom at
// most (bottom - low) * reach / (camera - low) nearer the camera, across: a point that far
// inside every edge of the cover's footprint is seen through the cover, which hides it. A cut
// that would leave too many pieces is not made.
void TakeCovered(const Cover& cover, float low, float high, float cameraHeight,
                 std::vector<glm::vec4>& parts, std::vector<glm::vec4>& rest) {
    constexpr float kSlack = 0.01f;
    if (!(cover.top > high)) return;
    const float rim =
        std::max(0.0f, cover.bottom - low) * cover.reach / (cameraHeight - low) + kSlack;
    const glm::vec4 hidden = cover.footprint + glm::vec4(rim, rim, -rim, -rim);
    if (!(hidden.x < hidden.z && hidden.y < hidden.w)) return;
    Subtract(parts, hidden, rest);
    if (rest.size() <= kMaxPieces) parts.swap(rest);
}

// The parts of each floor slab that no higher slab covers, in painting order.
void CutIntoPieces(const std::vector<ShapeItem>& shapes, const std::vector<Bounds>& bounds,
                   const std::vector<Cover>& covers, float cameraHeight, FloorPlan& out) {
    std::vector<glm::vec4> parts, rest;
    for (std::size_t k = 0; k < out.floor.size(); ++k) {
        const std::size_t i = out.floor[k];
        const Bounds& b = bounds[i];
        parts.assign(1, Footprint(b));
        // Slabs later in the order lie higher (or level and painted after): they cover it.
        for (std::size_t j = k + 1; j < out.floor.size() && !parts.empty(); ++j) {
            Subtract(parts, Footprint(bounds[out.floor[j]]), rest);
            parts.swap(rest);
        }
        if (parts.size() > kMaxPieces) parts.assign(1, Footprint(b));
        for (const Cover& cover : covers)
            TakeCovered(cover, b.lo.y, b.hi.y, cameraHeight, parts, rest);
        const ShapeItem& s = shapes[i];
        if (s.shape == Shape::Box)
            for (const glm::vec4& r : parts) {
                const glm::vec3 centre((r.x + r.z) * 0.5f, (b.lo.y + b.hi.y) * 0.5f,
                                       (r.y + r.w) * 0.5f);
                const glm::vec3 size(r.z - r.x, b.hi.y - b.lo.y, r.w - r.y);
                out.pieces.push_back({Shape::Box, true,
                                      glm::scale(glm::translate(glm::mat4(1.0f), centre), size),
                                      s.color});
            }
        for (const glm::vec4& r : parts) {
            const glm::vec3 centre((r.x + r.z) * 0.5f, b.hi.y, (r.y + r.w) * 0.5f);
            const glm::vec3 size(r.z - r.x, 1.0f, r.w - r.y);
            out.pieces.push_back({Shape::Plane, false,
                                  glm::scale(glm::translate(glm::mat4(1.0f), centre), size),
                                  s.color});
        }
    }
}

}  // namespace

void PlanFloor(const std::vector<ShapeItem>& shapes, const std::vector<Bounds>& bounds,
               const std::vector<std::uint8_t>& drawn, glm::vec3 cameraPosition, FloorPlan& out) {
    const std::size_t n = shapes.size();
    out.isFloor.assign(n, 0);
    out.cut.assign(n, 0);
    Drop(out);
    if (bounds.size() != n || drawn.size() != n) return;

    float lowest = INFINITY;
    for (std::size_t i = 0; i < n; ++i)
        if (drawn[i] && Solid(shapes[i]) && LevelSlab(shapes[i], bounds[i]))
            lowest = std::min(lowest, bounds[i].hi.y);
    if (!std::isfinite(lowest)) return;

    float highest = -INFINITY;
    for (std::size_t i = 0; i < n; ++i) {
        const Bounds& b = bounds[i];
        // See-through slabs (zone markers) are left to the depth test: painted first, they
        // would be blended in full under everything that stands on them.
        if (!drawn[i] || !Solid(shapes[i]) || !LevelSlab(shapes[i], b) ||
            !(b.hi.y <= lowest + kFloorBand))
            continue;
        out.isFloor[i] = 1;
        out.floor.push_back(i);
        highest = std::max(highest, b.hi.y);
    }
    // Painting the floor first is only right while every view ray comes down onto it.
    if (!(cameraPosition.y > highest + kFloorBand) || int(out.floor.size()) > kMaxFloorSlabs)
        return Drop(out);
    std::stable_sort(out.floor.begin(), out.floor.end(),
                     [&](std::size_t a, std::size_t b) { return bounds[a].hi.y < bounds[b].hi.y; });
    for (std::size_t i : out.floor) {
        out.slabs.push_back(Footprint(bounds[i]));
        out.slabTops.push_back(bounds[i].hi.y);
    }

    for (std::size_t i = 0; i < n; ++i) {
        if (!drawn[i] || out.isFloor[i]) continue;
        for (std::size_t k = 0; k < out.slabs.size() && !out.cut[i]; ++k)
            out.cut[i] = Overlap(bounds[i], out.slabs[k]) && bounds[i].lo.y < out.slabTops[k];
    }
    CutIntoPieces(shapes, bounds, FindCovers(shapes, bounds, drawn, cameraPosition, out),
                  cameraPosition.y, out);
}

float FloorTopAt(const FloorPlan& plan, float x, float z) {
    float top = -1e30f;
    for (std::size_t k = 0; k < plan.slabs.size(); ++k) {
        const glm::vec4& r = plan.slabs[k];
        if (x >= r.x - kEdge && x <= r.z + kEdge && z >= r.y - kEdge && z <= r.w + kEdge)
            top = std::max(top, plan.slabTops[k]);
    }
    return top;
}

void HideShadowsUnderFloor(const FloorPlan& plan, std::vector<ShadowBlob>& blobs) {
    if (plan.slabs.empty()) return;
    constexpr float kAbove = 1e-3f;  // a blob lying on a slab's top is not under it
    std::vector<ShadowBlob> kept;
    std::vector<glm::vec4> parts, rest;
    kept.reserve(blobs.size());
    for (const ShadowBlob& blob : blobs) {
        const glm::vec2 centre(blob.centre.x, blob.centre.z);
        const glm::vec2 radius = glm::max(blob.radius, glm::vec2(1e-6f));
        const glm::vec2 lo = centre + blob.lo * radius, hi = centre + blob.hi * radius;
        parts.assign(1, glm::vec4(lo, hi));
        bool covered = false;
        for (std::size_t k = 0; k < plan.slabs.size() && !parts.empty(); ++k) {
            const float below = plan.slabTops[k] - blob.centre.y;
            if (!(below > kAbove)) continue;
            // Seen at a slant, the slab's edge hides a little more of what lies below it
            // than its footprint; twice the drop covers views down to about 27 degrees.
            const float slant = 2.0f * below;
            Subtract(parts, plan.slabs[k] + glm::vec4(-slant, -slant, slant, slant), rest);
            covered = covered || rest.size() != parts.size() || rest != parts;
            parts.swap(rest);
        }
        if (!covered) {
            kept.push_back(blob);
            continue;
        }
        for (const glm::vec4& r : parts) {
            ShadowBlob piece = blob;
            piece.lo = (glm::vec2(r.x, r.y) - centre) / radius;
            piece.hi = (glm::vec2(r.z, r.w) - centre) / radius;
            kept.push_back(piece);
        }
    }
    blobs.swap(kept);
}

}  // namespace render

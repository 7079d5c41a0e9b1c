/*
 * Build walks the items once, in order, and hands each to Rect or Text, which cut it into
 * triangles for Triangle, where vertices and runs grow together. Runs refer to stretches of the
 * vertex list, so neither list may change without the other. The depth test flag travels beside
 * these calls in depthTested_, which Build has to set before each item's triangles are added.
 */
#include "render/screen_batch.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "render/font_atlas.hpp"
#include "render/sprite_art.hpp"

namespace render {
namespace {

constexpr float kPi = 3.14159265358979f;

glm::u8vec4 Bytes(glm::vec4 c) {
    return glm::u8vec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
}

// A fill amount from content: NaN counts as empty, and anything outside 0..1 is clamped.
float FillShare(float amount) { return amount > 0.0f ? std::min(amount, 1.0f) : 0.0f; }

// Where the ray from the centre of the unit square at `angle` (clockwise from straight up)
// leaves the square.
glm::vec2 SquareEdge(float angle) {
    // Sine in x and cosine in y put angle 0 at the top. Dividing by the larger component, which
    // cannot be zero, stretches the ray to the border: 45 degrees gives (1, 1), 90 degrees gives
    // (1, 0.5).
    glm::vec2 d(std::sin(angle), std::cos(angle));
    return glm::vec2(0.5f) + d * (0.5f / std::max(std::abs(d.x), std::abs(d.y)));
}

}  // namespace

void ScreenBatch::Triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    // The vertex count is taken before the insertion, as it is the index of the new triangle's
    // first corner. The paint comes from that corner alone, so all three must share a layer.
    ExtendRuns(runs_, PaintOf(a.layer), int(vertices_.size()), 3, depthTested_);
    vertices_.insert(vertices_.end(), {a, b, c});
}

void ScreenBatch::Build(const std::vector<ScreenItem>& items, const FontAtlas* font,
                        const LayerOf& layerOf) {
    vertices_.clear();
    runs_.clear();
    glyphs_ = 0;
    for (const ScreenItem& item : items) {
        if (const auto* rect = std::get_if<RectItem>(&item)) {
            depthTested_ = rect->depth.tested;
            Rect(*rect, layerOf(rect->sprite), rect->sprite == "rounded");
        } else if (const auto* text = std::get_if<TextItem>(&item)) {
            depthTested_ = text->depth.tested;
            if (font && font->loaded()) Text(*text, *font);
        }
    }
}

void ScreenBatch::Rect(const RectItem& r, float layer, bool sliced) {
    // Negated comparisons turn away a NaN size or alpha too.
    if (!(r.size.x > 0.0f && r.size.y > 0.0f) || !(r.color.a > 0.0f)) return;
    const float fill = r.fill == Fill::None ? 1.0f : FillShare(r.fillAmount);
    if (fill <= 0.0f) return;

    const glm::vec2 size = r.size;
    const glm::vec2 centre = r.position + size * 0.5f;
    const float a = std::isfinite(r.rotation) ? r.rotation * kPi / 180.0f : 0.0f;
    const float cs = std::cos(a), sn = std::sin(a);
    const glm::u8vec4 color = Bytes(r.color);
    // `local` in pixels from the unrotated bottom-left corner.
    auto vertex = [&](glm::vec2 local, glm::vec2 uv) {
        // Turns about the centre of the whole rectangle, even for a part-filled one, so a rotated
        // bar stays in place as it fills.
        glm::vec2 d = local - size * 0.5f;
        const glm::vec2 at = centre + glm::vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
        return ScreenVertex{at, uv, color, glm::u8vec4(0), layer, 0.0f, r.depth.At(at)};
    };
    // `uvLo` belongs to the corner `lo`; pictures have v = 0 at the top.
    auto quad = [&](glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi) {
        if (hi.x <= lo.x || hi.y <= lo.y) return;
        ScreenVertex bl = vertex(lo, uvLo), br = vertex({hi.x, lo.y}, {uvHi.x, uvLo.y});
        ScreenVertex tr = vertex(hi, uvHi), tl = vertex({lo.x, hi.y}, {uvLo.x, uvHi.y});
        Triangle(bl, br, tr);
        Triangle(bl, tr, tl);
    };

    if (r.fill == Fill::Radial && fill < 1.0f) {
        const float sweep = fill * 2.0f * kPi;
        // A fan around the centre. Each square corner the sweep has passed needs its own rim
        // point, or a straight edge would cut it off. Half full, the rim is (0.5, 1), (1, 1), (1,
        // 0), (0.5, 0): three triangles.
        std::vector<glm::vec2> rim{SquareEdge(0.0f)};
        for (int corner = 0; corner < 4; ++corner) {
            float at = (0.25f + 0.5f * float(corner)) * kPi;
            if (at < sweep) rim.push_back(SquareEdge(at));
        }
        rim.push_back(SquareEdge(sweep));
        auto unit = [&](glm::vec2 p) { return vertex(p * size, {p.x, 1.0f - p.y}); };
        const ScreenVertex middle = unit(glm::vec2(0.5f));
        for (std::size_t i = 0; i + 1 < rim.size(); ++i)
            Triangle(middle, unit(rim[i]), unit(rim[i + 1]));
        return;
    }

    glm::vec2 hi = size;
    if (r.fill == Fill::Horizontal) hi.x *= fill;
    if (r.fill == Fill::Vertical) hi.y *= fill;
    if (!sliced) {
        // The picture is cut, not squeezed: a vertical fill of 0.25 shows v from 1 to 0.75, its
        // bottom quarter.
        glm::vec2 uvHi(hi.x / size.x, 1.0f - hi.y / size.y);
        quad({0, 0}, hi, {0.0f, 1.0f}, uvHi);
        return;
    }
    // Nine slices keep the corners round and undistorted at any size; a fill shortens the
    // whole shape rather than cutting its end off.
    float radius = r.cornerRadius >= 0.0f ? r.cornerRadius : std::min(size.x, size.y) * 0.25f;
    // Capped by the filled size so that the slice borders never run backwards: a 200 by 40 bar has
    // a default radius of 10, but filled horizontally to 0.05 it is 10 wide and gets 5.
    radius = std::min(radius, std::min(hi.x, hi.y) * 0.5f);
    const float xs[4] = {0.0f, radius, hi.x - radius, hi.x};
    const float ys[4] = {0.0f, radius, hi.y - radius, hi.y};
    const float us[4] = {0.0f, kRoundedCornerShare, 1.0f - kRoundedCornerShare, 1.0f};
    const float vs[4] = {1.0f, 1.0f - kRoundedCornerShare, kRoundedCornerShare, 0.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
}

void ScreenBatch::Text(const TextItem& t, const FontAtlas& font) {
    if (t.text.empty() || !(t.color.a > 0.0f) || !(t.fontSize > 0.0f)) return;
    std::vector<GlyphQuad> quads;
    font.Layout(t, quads);
    const glm::u8vec4 color = Bytes(t.color);
    const bool outlined = t.outlineWidth > 0.0f && t.outlineColor.a > 0.0f;
    const glm::u8vec4 outline = outlined ? Bytes(t.outlineColor) : glm::u8vec4(0);
    // The width is limited in pixels first, then converted to the distance field's units, which is
    // what the vertex carries.
    const float reach = outlined ? std::min(t.outlineWidth, font.MaxOutline(t.fontSize)) *
                                       font.DistancePerPixel(t.fontSize)
                                 : 0.0f;
    for (const GlyphQuad& q : quads) {
        auto v = [&](glm::vec2 p, glm::vec2 uv) {
            return ScreenVertex{p, uv, color, outline, kGlyphLayer, reach, t.depth.At(p)};
        };
        ScreenVertex tl = v({q.lo.x, q.hi.y}, q.uvLo), tr = v(q.hi, {q.uvHi.x, q.uvLo.y});
        ScreenVertex br = v({q.hi.x, q.lo.y}, q.uvHi), bl = v(q.lo, {q.uvLo.x, q.uvHi.y});
        Triangle(bl, br, tr);
        Triangle(bl, tr, tl);
    }
    glyphs_ += int(quads.size());
}

}  // namespace render

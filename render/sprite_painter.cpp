/*
 * Paints shapes with smooth edges: a shape method hands Fill a bounding box and a signed distance,
 * negative inside, and Fill turns the distance at pixel centres into coverage. Over then blends
 * the colour into the one shared canvas, so the order of calls is the order of layers. SoftSpot
 * works out its own fading coverage and goes straight to Over. Finish leaves the canvas unchanged,
 * so painting can go on afterwards.
 */
#include "render/sprite_painter.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace render {
namespace {

// The nearest edge gives the size of the distance. Each edge crossed by a sideways ray from p
// flips the sign, so an odd count means inside and a negative result. Reads v[0] at once, so v
// must not be empty.
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        glm::vec2 e = v[j] - v[i];
        glm::vec2 w = p - v[i];
        float ee = glm::dot(e, e);
        // An edge between two equal points has length 0 and counts as a single point, which avoids
        // dividing by zero.
        glm::vec2 b = w - e * (ee > 0.0f ? std::clamp(glm::dot(w, e) / ee, 0.0f, 1.0f) : 0.0f);
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

}  // namespace

// size_ is declared before pixels_, so the canvas uses the raised value: size 0 gives one clear
// pixel.
SpritePainter::SpritePainter(int size)
    : size_(std::max(size, 1)), pixels_(std::size_t(size_) * size_, glm::vec4(0.0f)) {}

// Does not check x and y: callers clip them to the canvas. Half-covered opaque white over opaque
// black gives 0.5 grey with alpha 1.
void SpritePainter::Over(int x, int y, glm::vec4 color, float coverage) {
    float a = color.a * coverage;
    if (a <= 0.0f) return;
    glm::vec4& dst = pixels_[std::size_t(y) * size_ + x];
    dst = glm::vec4(glm::vec3(color) * a, a) + dst * (1.0f - a);
}

template <class Distance>
void SpritePainter::Fill(glm::vec2 lo, glm::vec2 hi, glm::vec4 color, Distance distance) {
    const float px = 1.0f / float(size_);
    int x0 = std::max(0, int(std::floor(lo.x * size_)) - 1);
    int y0 = std::max(0, int(std::floor(lo.y * size_)) - 1);
    int x1 = std::min(size_ - 1, int(std::ceil(hi.x * size_)) + 1);
    int y1 = std::min(size_ - 1, int(std::ceil(hi.y * size_)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            glm::vec2 p((float(x) + 0.5f) * px, (float(y) + 0.5f) * px);
            // An edge through the pixel's centre gives 0.5; half a pixel further in gives 1, half
            // a pixel out gives 0.
            float coverage = std::clamp(0.5f - distance(p) / px, 0.0f, 1.0f);
            if (coverage > 0.0f) Over(x, y, color, coverage);
        }
    }
}

void SpritePainter::Disc(glm::vec2 centre, float radius, glm::vec4 color, float grow) {
    float r = radius + grow;
    Fill(centre - r, centre + r, color, [&](glm::vec2 p) { return glm::length(p - centre) - r; });
}

void SpritePainter::Ring(glm::vec2 centre, float radius, float width, glm::vec4 color) {
    float r = radius + width * 0.5f;
    Fill(centre - r, centre + r, color,
         [&](glm::vec2 p) { return std::abs(glm::length(p - centre) - radius) - width * 0.5f; });
}

void SpritePainter::Box(glm::vec2 centre, glm::vec2 half, float cornerRadius, glm::vec4 color,
                        float grow) {
    float r = std::min({cornerRadius, half.x, half.y});
    Fill(centre - half - grow, centre + half + grow, color, [&](glm::vec2 p) {
        // With half 0.3 and r 0.1, a point 0.3 right of the centre has q = (0.1, -0.2) and
        // distance 0.1 + 0 - 0.1 = 0, on the edge.
        glm::vec2 q = glm::abs(p - centre) - half + r;
        return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - r - grow;
    });
}

void SpritePainter::Segment(glm::vec2 a, glm::vec2 b, float width, glm::vec4 color) {
    float r = width * 0.5f;
    Fill(glm::min(a, b) - r, glm::max(a, b) + r, color, [&](glm::vec2 p) {
        glm::vec2 pa = p - a, ba = b - a;
        float bb = glm::dot(ba, ba);
        // Clamping to the ends gives round caps; if a equals b, the shape is a disc.
        float h = bb > 0.0f ? std::clamp(glm::dot(pa, ba) / bb, 0.0f, 1.0f) : 0.0f;
        return glm::length(pa - ba * h) - r;
    });
}

void SpritePainter::Polygon(const std::vector<glm::vec2>& points, glm::vec4 color, float grow) {
    // Also keeps PolygonDistance from reading an empty list.
    if (points.size() < 3) return;
    glm::vec2 lo = points[0], hi = points[0];
    for (glm::vec2 p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Fill(lo - grow, hi + grow, color,
         [&](glm::vec2 p) { return PolygonDistance(p, points) - grow; });
}

void SpritePainter::SoftSpot(glm::vec2 centre, float radius, glm::vec4 color) {
    int x0 = std::max(0, int((centre.x - radius) * size_));
    int x1 = std::min(size_ - 1, int((centre.x + radius) * size_) + 1);
    int y0 = std::max(0, int((centre.y - radius) * size_));
    int y1 = std::min(size_ - 1, int((centre.y + radius) * size_) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            glm::vec2 p((float(x) + 0.5f) / size_, (float(y) + 0.5f) / size_);
            // Full strength up to 0.45 of the radius, then a smooth fall: at 0.725, t is 0.5 and
            // so is the coverage.
            float t = std::clamp((glm::length(p - centre) / radius - 0.45f) / 0.55f, 0.0f, 1.0f);
            Over(x, y, color, 1.0f - t * t * (3.0f - 2.0f * t));
        }
    }
}

Image SpritePainter::Finish() const {
    Image image(size_, size_);
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            glm::vec4 c = glm::clamp(pixels_[std::size_t(y) * size_ + x], 0.0f, 1.0f);
            // Rows are flipped: canvas row 0, the bottom, lands in image row size_ - 1.
            image.Set(x, size_ - 1 - y, glm::u8vec4(glm::round(c * 255.0f)));
        }
    }
    return image;
}

std::vector<glm::vec2> StarPoints(glm::vec2 centre, float outer, float inner, int points) {
    std::vector<glm::vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate, so 5 points give 10 vertices 36 degrees apart.
        float a = 3.14159265f * float(i) / float(points);
        float r = i % 2 == 0 ? outer : inner;
        out.push_back(centre + r * glm::vec2(std::sin(a), std::cos(a)));
    }
    return out;
}

}  // namespace render

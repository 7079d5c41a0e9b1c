#include "engine/fx/shape_hull.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace {

constexpr int kAround = 16;     // corners around a round shape
constexpr int kPoleToPole = 8;  // rings from pole to pole of a sphere, poles included
constexpr float kPi = 3.14159265358979323846f;
// Corners closer than this to a clip plane count as on it.
constexpr float kOnPlane = 1e-6f;

// One ring of a round shape: its radius as a share of the shape's X / Z radii, and height.
struct Ring {
    float share;  // 0: a single pole point
    float y;
};

// Rings from top to bottom, turned around Y; an open end gets a flat cap.
void Lathe(const std::vector<Ring>& rings, Vector3 c, Vector3 half, std::vector<Vector3>& points,
           std::vector<std::vector<int>>& faces) {
    std::vector<int> first;  // index of each ring's first corner
    for (const Ring& r : rings) {
        first.push_back(static_cast<int>(points.size()));
        if (r.share == 0) {
            points.push_back(c + Vector3(0, r.y, 0));
            continue;
        }
        for (int j = 0; j < kAround; ++j) {
            float a = 2 * kPi * static_cast<float>(j) / kAround;
            points.push_back(
                c + Vector3(half.x * r.share * std::cos(a), r.y, half.z * r.share * std::sin(a)));
        }
    }
    auto at = [&](std::size_t ring, int j) {
        return first[ring] + (rings[ring].share == 0 ? 0 : j % kAround);
    };
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int j = 0; j < kAround; ++j) {
            std::vector<int> f{at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
            if (rings[i].share == 0) f = {at(i, 0), at(i + 1, j + 1), at(i + 1, j)};
            if (rings[i + 1].share == 0) f = {at(i, j), at(i, j + 1), at(i + 1, 0)};
            faces.push_back(std::move(f));
        }
    }
    for (std::size_t end : {std::size_t{0}, rings.size() - 1}) {
        if (rings[end].share == 0) continue;
        std::vector<int> cap;
        cap.reserve(kAround);
        for (int j = 0; j < kAround; ++j) cap.push_back(at(end, j));
        faces.push_back(std::move(cap));
    }
}

}  // namespace

ShapeHull ShapeHull::Of(MeshShape shape, Vector3 c, Vector3 size) {
    ShapeHull h;
    Vector3 half = glm::abs(size) * 0.5f;
    auto& p = h.points_;
    auto& f = h.faces_;
    switch (shape) {
        case MeshShape::Box: {
            for (int i = 0; i < 8; ++i)
                p.push_back(c + Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                        i & 4 ? half.z : -half.z));
            f = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
            break;
        }
        case MeshShape::Plane: {
            p = {c + Vector3(-half.x, 0, -half.z), c + Vector3(half.x, 0, -half.z),
                 c + Vector3(half.x, 0, half.z), c + Vector3(-half.x, 0, half.z)};
            f = {{0, 1, 2, 3}};
            break;
        }
        case MeshShape::Sphere: {
            std::vector<Ring> rings;
            for (int k = 0; k <= kPoleToPole; ++k) {
                float phi = kPi * static_cast<float>(k) / kPoleToPole;
                bool pole = k == 0 || k == kPoleToPole;
                rings.push_back({pole ? 0.0f : std::sin(phi), std::cos(phi) * half.y});
            }
            Lathe(rings, c, half, p, f);
            break;
        }
        case MeshShape::Cylinder:
            Lathe({{1, half.y}, {1, -half.y}}, c, half, p, f);
            break;
        case MeshShape::Capsule: {
            // Round ends as deep as the thinner radius allows; a straight part between them.
            float capY = std::min(std::min(half.x, half.z), half.y);
            float straight = half.y - capY;
            std::vector<Ring> rings;
            const int quarter = kPoleToPole / 2;
            for (int k = 0; k <= kPoleToPole; ++k) {
                float phi = kPi * static_cast<float>(k) / kPoleToPole;
                float y = std::cos(phi) * capY + (k <= quarter ? straight : -straight);
                bool pole = k == 0 || k == kPoleToPole;
                rings.push_back({pole ? 0.0f : std::sin(phi), y});
                if (k == quarter && straight > 0) rings.push_back({1, -straight});
            }
            Lathe(rings, c, half, p, f);
            break;
        }
    }
    return h;
}

void ShapeHull::Clip(const Plane& keep) {
    if (points_.empty()) return;
    std::vector<float> d(points_.size());
    bool anyIn = false, anyOut = false;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        d[i] = keep.GetDistanceToPoint(points_[i]);
        anyIn = anyIn || d[i] > kOnPlane;
        anyOut = anyOut || d[i] < -kOnPlane;
    }
    if (!anyOut) return;
    if (!anyIn) {  // at most a flat face on the plane is left: nothing solid
        points_.clear();
        faces_.clear();
        return;
    }
    std::vector<Vector3> points;
    std::vector<int> kept(points_.size(), -1);
    std::vector<int> onPlane;
    for (std::size_t i = 0; i < points_.size(); ++i)
        if (d[i] >= -kOnPlane) {
            kept[i] = static_cast<int>(points.size());
            if (d[i] <= kOnPlane) onPlane.push_back(kept[i]);
            points.push_back(points_[i]);
        }
    // Where an edge crosses the plane; shared by the two faces of the edge. A plane crosses
    // few edges of a convex solid, so a short list beats a map.
    std::vector<std::pair<std::pair<int, int>, int>> crossing;
    auto cross = [&](int a, int b) {
        const std::pair<int, int> key = std::minmax(a, b);
        for (auto& [edge, index] : crossing)
            if (edge == key) return index;
        float t = d[key.first] / (d[key.first] - d[key.second]);
        int index = static_cast<int>(points.size());
        points.push_back(points_[key.first] + (points_[key.second] - points_[key.first]) * t);
        onPlane.push_back(index);
        crossing.emplace_back(key, index);
        return index;
    };
    std::vector<std::vector<int>> faces;
    for (const auto& face : faces_) {
        std::vector<int> out;
        for (std::size_t k = 0; k < face.size(); ++k) {
            int a = face[k], b = face[(k + 1) % face.size()];
            if (kept[a] >= 0) out.push_back(kept[a]);
            bool aIn = d[a] > kOnPlane, aOut = d[a] < -kOnPlane;
            bool bIn = d[b] > kOnPlane, bOut = d[b] < -kOnPlane;
            if ((aIn && bOut) || (aOut && bIn)) out.push_back(cross(a, b));
        }
        if (out.size() >= 3) faces.push_back(std::move(out));
    }
    // The new face on the cut: its corners in order around their middle.
    if (onPlane.size() >= 3) {
        Vector3 mid(0);
        for (int i : onPlane) mid += points[i];
        mid /= static_cast<float>(onPlane.size());
        Vector3 u = Normalized(
            glm::cross(keep.normal, std::abs(keep.normal.y) < 0.9f ? vec::up : vec::right));
        Vector3 v = glm::cross(keep.normal, u);
        std::vector<std::pair<float, int>> around;
        for (int i : onPlane) {
            Vector3 r = points[i] - mid;
            around.emplace_back(std::atan2(glm::dot(r, v), glm::dot(r, u)), i);
        }
        std::sort(around.begin(), around.end());
        std::vector<int> cap;
        cap.reserve(around.size());
        for (auto& [angle, i] : around) cap.push_back(i);
        faces.push_back(std::move(cap));
    }
    // Only corners that some face still uses.
    std::vector<int> used(points.size(), -1);
    points_.clear();
    for (auto& face : faces)
        for (int& i : face) {
            if (used[i] < 0) {
                used[i] = static_cast<int>(points_.size());
                points_.push_back(points[i]);
            }
            i = used[i];
        }
    faces_ = std::move(faces);
}

Bounds ShapeHull::BoundsIn(const glm::mat4& m) const {
    if (points_.empty()) return Bounds(Vector3(m[3]), Vector3(0));
    Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vector3& p : points_) {
        Vector3 w(m * glm::vec4(p, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return Bounds::FromMinMax(lo, hi);
}

float ShapeHull::Volume() const {
    if (points_.empty()) return 0;
    Vector3 mid(0);
    for (const Vector3& p : points_) mid += p;
    mid /= static_cast<float>(points_.size());
    // The hull is convex: a fan of tetrahedra from an inner point fills it.
    double volume = 0;
    for (const auto& face : faces_)
        for (std::size_t k = 1; k + 1 < face.size(); ++k) {
            Vector3 a = points_[face[0]] - mid, b = points_[face[k]] - mid,
                    c = points_[face[k + 1]] - mid;
            volume += std::abs(glm::dot(a, glm::cross(b, c))) / 6.0;
        }
    return static_cast<float>(volume);
}

void ShapeHull::Span(const Plane& plane, float& lowest, float& highest) const {
    lowest = std::numeric_limits<float>::max();
    highest = std::numeric_limits<float>::lowest();
    for (const Vector3& p : points_) {
        float d = plane.GetDistanceToPoint(p);
        lowest = std::min(lowest, d);
        highest = std::max(highest, d);
    }
    if (points_.empty()) lowest = highest = 0;
}

}  // namespace engine

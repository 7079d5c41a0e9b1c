#include "engine/tween/path.hpp"

#include <algorithm>

namespace engine {

namespace {
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}
}  // namespace

Path::Path(std::vector<Vector3> points, PathType type, int resolution) {
    if (points.empty()) points.push_back(Vector3(0));
    const std::size_t n = points.size();
    const int pieces = type == PathType::CatmullRom ? std::max(1, resolution) : 1;
    samples_.push_back(points[0]);
    pointSample_.push_back(0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // The ends are continued straight on, so the curve leaves the first point and reaches
        // the last one heading along the first and last segments.
        Vector3 before = i > 0 ? points[i - 1] : 2.0f * points[0] - points[1];
        Vector3 after = i + 2 < n ? points[i + 2] : 2.0f * points[n - 1] - points[n - 2];
        for (int k = 1; k < pieces; ++k)
            samples_.push_back(CatmullRom(before, points[i], points[i + 1], after,
                                          static_cast<float>(k) / static_cast<float>(pieces)));
        samples_.push_back(points[i + 1]);  // each way-point exactly, not as the curve rounds it
        pointSample_.push_back(samples_.size() - 1);
    }
    cumulative_.resize(samples_.size());
    cumulative_[0] = 0;
    for (std::size_t i = 1; i < samples_.size(); ++i)
        cumulative_[i] = cumulative_[i - 1] + Magnitude(samples_[i] - samples_[i - 1]);
}

void Path::Locate(float d, std::size_t& piece, float& f) const {
    // The first piece whose end lies at d or beyond; pieces of no length are stepped over.
    auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), d);
    if (it == cumulative_.end()) --it;
    piece = static_cast<std::size_t>(it - cumulative_.begin()) - 1;
    float len = cumulative_[piece + 1] - cumulative_[piece];
    f = len > 0 ? std::clamp((d - cumulative_[piece]) / len, 0.0f, 1.0f) : 1.0f;
}

Vector3 Path::PointAt(float t) const {
    if (samples_.size() < 2 || t >= 1.0f) return samples_.back();
    if (t <= 0.0f) return samples_.front();
    std::size_t piece;
    float f;
    Locate(t * length(), piece, f);
    if (f >= 1.0f) return samples_[piece + 1];
    return samples_[piece] + (samples_[piece + 1] - samples_[piece]) * f;
}

Vector3 Path::DirectionAt(float t) const {
    if (samples_.size() < 2 || length() <= 0) return Vector3(0);
    std::size_t piece;
    float f;
    Locate(std::clamp(t, 0.0f, 1.0f) * length(), piece, f);
    // A piece of no length has no direction: look at the nearest one that has, ahead first.
    for (std::size_t p = piece; p + 1 < samples_.size(); ++p) {
        Vector3 d = samples_[p + 1] - samples_[p];
        if (Magnitude(d) > 1e-6f) return Normalized(d);
    }
    for (std::size_t p = piece; p-- > 0;) {
        Vector3 d = samples_[p + 1] - samples_[p];
        if (Magnitude(d) > 1e-6f) return Normalized(d);
    }
    return Vector3(0);
}

float Path::ParameterOfPoint(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= pointSample_.size() || length() <= 0)
        return 0.0f;
    return cumulative_[pointSample_[static_cast<std::size_t>(index)]] / length();
}

}  // namespace engine

#pragma once
// Path: the curve a path tween follows, from the object's position through its way-points,
// with straight segments or a Catmull-Rom curve through every point. Travelled at an even
// speed: a parameter of 0.5 is half the path's length along it.
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class PathType { Linear, CatmullRom };

class Path {
  public:
    // `points` starts with where the object is; `resolution` is the number of straight pieces
    // each curved segment is measured and drawn with (at least 1; linear paths need none).
    Path(std::vector<Vector3> points, PathType type, int resolution);

    // The point at fraction t of the length (t clamped to 0..1): exactly the first point at 0
    // and exactly the last at 1.
    Vector3 PointAt(float t) const;
    // The direction of travel at t (unit length; zero on a path of no length).
    Vector3 DirectionAt(float t) const;
    float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    // The fraction of the length at which the path passes point `index` of the constructor's list.
    float ParameterOfPoint(int index) const;
    const std::vector<Vector3>& samples() const { return samples_; }

  private:
    // The sample piece that holds distance d along the path, and how far into it.
    void Locate(float d, std::size_t& piece, float& f) const;

    std::vector<Vector3> samples_;          // the polyline actually followed
    std::vector<float> cumulative_;         // length along the polyline at each sample
    std::vector<std::size_t> pointSample_;  // the sample of each input point
};

}  // namespace engine

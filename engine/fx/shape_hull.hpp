#pragma once
// ShapeHull: the solid of an authored shape (box, sphere, cylinder, capsule, plane) as a
// convex polyhedron, cut down by clip planes. Renderers take their bounds from it once they
// are clipped, and the slicer asks it which side of a cut a shape lies on.
//
// Round shapes are faceted (16 around, 8 from pole to pole), with every corner on the true
// surface, so a faceted bound is within about 2% of the round one.
#include <glm/mat4x4.hpp>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/fx/bounds.hpp"
#include "engine/fx/plane.hpp"

namespace engine {

// The authored shapes. Each fills the local box `center` +- `size` / 2: a box; a sphere (an
// ellipsoid when the size is uneven); a cylinder along Y; a capsule along Y whose round ends
// have the radius of the thinner of X and Z; a plane in XZ facing +Y (no thickness).
enum class MeshShape { Box, Sphere, Cylinder, Capsule, Plane };

class ShapeHull {
  public:
    ShapeHull() = default;
    static ShapeHull Of(MeshShape shape, Vector3 center, Vector3 size);

    // Keeps the part on the positive side of `keep` (points on the plane stay).
    void Clip(const Plane& keep);

    bool empty() const { return points_.empty(); }
    // Every corner once.
    const std::vector<Vector3>& points() const { return points_; }
    // Faces as lists of corner indices, in order around each face.
    const std::vector<std::vector<int>>& faces() const { return faces_; }

    // The box around the corners after `localToWorld`; zero size at the mapped origin when
    // the hull is empty.
    Bounds BoundsIn(const glm::mat4& localToWorld) const;
    // The enclosed volume (zero for a plane).
    float Volume() const;
    // The lowest and highest signed distance of a corner from `plane`.
    void Span(const Plane& plane, float& lowest, float& highest) const;

  private:
    std::vector<Vector3> points_;
    std::vector<std::vector<int>> faces_;
};

}  // namespace engine

#pragma once
// MeshRenderer: one authored shape with a colour, placed by its object's transform. The
// slicer cuts shapes by adding clip planes; the front end clips what it draws with them and
// the bounds shrink to what is left.
#include <glm/mat4x4.hpp>
#include <vector>

#include "engine/fx/renderer.hpp"
#include "engine/fx/shape_hull.hpp"

namespace engine {

class MeshRenderer : public Renderer {
  public:
    MeshShape shape = MeshShape::Box;
    Vector3 size{1, 1, 1};    // the shape's full extent along local X, Y, Z (see MeshShape)
    Vector3 center{0, 0, 0};  // local offset of the shape's middle
    // Local-space planes (the object's space, like `center`); only the part of the shape on
    // the positive side of every one of them remains.
    std::vector<Plane> clipPlanes;
    bool castShadows = true;

    Bounds bounds() const override;
    // The bounds in the object's own space.
    Bounds localBounds() const;
    // The clip planes leave nothing of the shape.
    bool clippedAway() const;
    // The shape as solid corners in local space, clipped.
    const ShapeHull& hull() const;
    // Maps the unit box (-0.5 .. 0.5 on each axis) onto the shape's box in world space:
    // the front end draws its unit shape through it.
    glm::mat4 shapeMatrix() const;

  private:
    // The authored values the hull and the bounds are made from.
    struct HullKey {
        MeshShape shape;
        Vector3 size, center;
        std::vector<Plane> clipPlanes;
    };
    bool Matches(const HullKey& key) const {
        return key.shape == shape && key.size == size && key.center == center &&
               key.clipPlanes == clipPlanes;
    }
    // The clipped hull is rebuilt only when the authored values change; a copy keeps it (a
    // piece fresh from the slicer then only adds its one new cut).
    mutable HullKey hullKey_{MeshShape::Box, {0, 0, 0}, {0, 0, 0}, {}};
    mutable ShapeHull hull_;
    mutable bool hullBuilt_ = false;
    // The world bounds as last worked out, for the transform version they were made at. A
    // copy has a transform of its own and starts without them.
    struct WorldBox {
        bool built = false;
        unsigned version = 0;
        HullKey key{MeshShape::Box, {0, 0, 0}, {0, 0, 0}, {}};
        Bounds bounds;
        WorldBox() = default;
        WorldBox(const WorldBox&) {}
        WorldBox& operator=(const WorldBox&) { return *this; }
    };
    mutable WorldBox box_;
};

}  // namespace engine

#include "engine/fx/mesh_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"

namespace engine {

namespace {

// The exact box around an unclipped shape after `m`. Column j of the linear part is where
// local axis j goes, so each world axis gathers the shape's reach along all three.
Bounds ShapeBounds(MeshShape shape, Vector3 center, Vector3 size, const glm::mat4& m) {
    glm::mat3 a(m);
    Vector3 h = glm::abs(size) * 0.5f;
    Vector3 c(m * glm::vec4(center, 1));
    auto A = [&](int row, int col) { return a[col][row]; };
    Vector3 reach(0);
    for (int i = 0; i < 3; ++i) {
        float x = A(i, 0) * h.x, y = A(i, 1) * h.y, z = A(i, 2) * h.z;
        switch (shape) {
            case MeshShape::Box:
                reach[i] = std::abs(x) + std::abs(y) + std::abs(z);
                break;
            case MeshShape::Plane:
                reach[i] = std::abs(x) + std::abs(z);
                break;
            case MeshShape::Sphere:
                reach[i] = std::sqrt(x * x + y * y + z * z);
                break;
            case MeshShape::Cylinder:
                reach[i] = std::abs(y) + std::sqrt(x * x + z * z);
                break;
            case MeshShape::Capsule: {
                float capY = std::min(std::min(h.x, h.z), h.y);
                float straight = std::abs(A(i, 1)) * (h.y - capY);
                float end = A(i, 1) * capY;
                reach[i] = straight + std::sqrt(x * x + end * end + z * z);
                break;
            }
        }
    }
    return Bounds(c, reach * 2.0f);
}

}  // namespace

const ShapeHull& MeshRenderer::hull() const {
    HullKey& k = hullKey_;
    const bool sameShape = hullBuilt_ && k.shape == shape && k.size == size && k.center == center;
    if (sameShape && k.clipPlanes == clipPlanes) return hull_;
    // One cut more than the kept hull has (a piece the slicer just made): clipping the kept
    // hull by it takes the very steps a rebuild would take last.
    if (sameShape && clipPlanes.size() == k.clipPlanes.size() + 1 &&
        std::equal(k.clipPlanes.begin(), k.clipPlanes.end(), clipPlanes.begin())) {
        hull_.Clip(clipPlanes.back());
        k.clipPlanes.push_back(clipPlanes.back());
        return hull_;
    }
    hull_ = ShapeHull::Of(shape, center, size);
    for (const Plane& p : clipPlanes) hull_.Clip(p);
    hullKey_ = HullKey{shape, size, center, clipPlanes};
    hullBuilt_ = true;
    return hull_;
}

Bounds MeshRenderer::bounds() const {
    const Transform& t = transform();
    // The version moves with every change of this transform or a parent made after the
    // world matrix was last worked out, so an equal one means the same matrix.
    if (box_.built && box_.version == t.version() && Matches(box_.key)) return box_.bounds;
    const glm::mat4& m = t.localToWorldMatrix();
    box_.bounds = clipPlanes.empty() ? ShapeBounds(shape, center, size, m) : hull().BoundsIn(m);
    box_.version = t.version();
    box_.key.shape = shape;
    box_.key.size = size;
    box_.key.center = center;
    box_.key.clipPlanes = clipPlanes;
    box_.built = true;
    return box_.bounds;
}

Bounds MeshRenderer::localBounds() const {
    if (!clipPlanes.empty()) return hull().BoundsIn(glm::mat4(1.0f));
    return ShapeBounds(shape, center, size, glm::mat4(1.0f));
}

bool MeshRenderer::clippedAway() const { return !clipPlanes.empty() && hull().empty(); }

glm::mat4 MeshRenderer::shapeMatrix() const {
    // A plane keeps a unit Y scale so that its matrix stays invertible (lighting needs it).
    Vector3 s = size;
    if (shape == MeshShape::Plane) s.y = 1;
    return glm::scale(glm::translate(transform().localToWorldMatrix(), center), s);
}

namespace {
const bool shapeNames = [] {
    RegisterEnum<MeshShape>("MeshShape", {{"Box", MeshShape::Box},
                                          {"Sphere", MeshShape::Sphere},
                                          {"Cylinder", MeshShape::Cylinder},
                                          {"Capsule", MeshShape::Capsule},
                                          {"Plane", MeshShape::Plane}});
    return true;
}();
}  // namespace

CAFE_REGISTER(MeshRenderer) {
    type.Base<Renderer>()
        .Field("shape", &MeshRenderer::shape)
        .Field("size", &MeshRenderer::size)
        .Field("center", &MeshRenderer::center)
        .Field("clipPlanes", &MeshRenderer::clipPlanes)
        .Field("castShadows", &MeshRenderer::castShadows);
}

}  // namespace engine

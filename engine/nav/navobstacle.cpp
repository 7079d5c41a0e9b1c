#include "engine/nav/navobstacle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/navsystem.hpp"

namespace engine {

NavShape NavShapeOf(const Transform& t, NavShapeKind kind, Vector3 center, Vector3 size,
                    float radius, float height) {
    // The object's own axes in the world, with every scale of the chain in them (a parent
    // scaled along X stretches a child turned a quarter along the child's Z).
    const glm::mat4& m = t.localToWorldMatrix();
    const Vector3 ax(m[0]), ay(m[1]), az(m[2]);
    const float sx = Magnitude(ax), sy = Magnitude(ay), sz = Magnitude(az);
    // Only the turn about Y counts: the mesh has no tilted obstacles.
    const float yaw = std::atan2(az.x, az.z) * 180.0f / 3.14159265358979f;
    const Vector3 c = t.TransformPoint(center);
    if (kind == NavShapeKind::Cylinder)
        return NavShape::Cylinder(c, std::abs(radius) * std::max(sx, sz), std::abs(height) * sy);
    return NavShape::Box(c, glm::abs(size) * Vector3(sx, sy, sz), yaw);
}

NavObstacle::NavObstacle(const NavObstacle& o)
    : Behaviour(o),
      shape(o.shape),
      center(o.center),
      size(o.size),
      radius(o.radius),
      height(o.height),
      carve(o.carve) {}

NavObstacle::~NavObstacle() {
    if (system_) system_->Remove(*this);
}

NavShape NavObstacle::WorldShape() const {
    return NavShapeOf(transform(), shape, center, size, radius, height);
}

void NavObstacle::OnEnable() {
    if (Scene* scene = gameObject().scene()) scene->System<NavSystem>().Add(*this);
}

void NavObstacle::OnDisable() {
    if (system_) system_->Remove(*this);
}

CAFE_REGISTER(NavObstacle) {
    RegisterEnum<NavShapeKind>("NavShapeKind",
                               {{"Box", NavShapeKind::Box}, {"Cylinder", NavShapeKind::Cylinder}});
    type.Base<Behaviour>()
        .Field("shape", &NavObstacle::shape)
        .Field("center", &NavObstacle::center)
        .Field("size", &NavObstacle::size)
        .Field("radius", &NavObstacle::radius)
        .Field("height", &NavObstacle::height)
        .Field("carve", &NavObstacle::carve);
}

}  // namespace engine

#include "engine/nav/navfloor.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/navobstacle.hpp"
#include "engine/nav/navsystem.hpp"

namespace engine {

namespace {
void Stale(const Component& c) {
    if (Scene* scene = c.gameObject().scene())
        if (NavSystem* nav = scene->FindSystem<NavSystem>()) nav->MarkStale();
}
}  // namespace

NavShape NavFloor::WorldShape() const {
    return NavShapeOf(transform(), NavShapeKind::Box, center, size, 0, 0);
}
void NavFloor::OnActiveChanged(bool) { Stale(*this); }

NavShape NavStatic::WorldShape() const {
    return NavShapeOf(transform(), shape, center, size, radius, height);
}
void NavStatic::OnActiveChanged(bool activeInHierarchy) {
    Stale(*this);
    // Switched on, it may still be growing into place (a bought counter pops up from a flat
    // scale): the navigation watches it until it holds still.
    if (activeInHierarchy)
        if (Scene* scene = gameObject().scene()) scene->System<NavSystem>().Watch(*this);
}

CAFE_REGISTER(NavFloor) {
    type.Base<Component>().Field("center", &NavFloor::center).Field("size", &NavFloor::size);
}

CAFE_REGISTER(NavStatic) {
    type.Base<Component>()
        .Field("shape", &NavStatic::shape)
        .Field("center", &NavStatic::center)
        .Field("size", &NavStatic::size)
        .Field("radius", &NavStatic::radius)
        .Field("height", &NavStatic::height);
}

}  // namespace engine

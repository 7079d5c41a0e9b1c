#include "engine/ui/uirect.hpp"

#include <typeinfo>

#include "engine/core/registry.hpp"
#include "engine/ui/camera.hpp"

namespace engine {

namespace {
unsigned rectsMadeOrGone = 0;
}  // namespace

UIRect::Counted::Counted() { ++rectsMadeOrGone; }
UIRect::Counted::Counted(const Counted&) { ++rectsMadeOrGone; }
UIRect::Counted::~Counted() { ++rectsMadeOrGone; }

unsigned UIRect::madeOrGone() { return rectsMadeOrGone; }

UIRect* UIRect::Of(const GameObject& object) {
    // The class is final, so its exact type is the only one to look for. Every object has a
    // transform, which is no rectangle: passing it by address spares a comparison of names.
    const Component* transform = &object.transform();
    for (const auto& c : object.components()) {
        const Component& component = *c;
        if (&component == transform) continue;
        if (typeid(component) == typeid(UIRect)) return static_cast<UIRect*>(c.get());
    }
    return nullptr;
}

Vector2 UIRect::LocalPointAt(Vector2 uv) const { return (uv - pivot) * size; }

std::array<Vector3, 4> UIRect::WorldCorners() const {
    const Transform& t = transform();
    auto at = [&](float u, float v) {
        Vector2 p = LocalPointAt({u, v});
        return t.TransformPoint({p.x, p.y, 0});
    };
    return {at(0, 0), at(0, 1), at(1, 1), at(1, 0)};
}

bool UIRect::ContainsScreenPoint(Vector2 screen, const Camera* eventCamera) const {
    std::array<Vector3, 4> world = WorldCorners();
    std::array<Vector2, 4> c;
    for (std::size_t i = 0; i < 4; ++i) {
        if (eventCamera) {
            Vector3 s = eventCamera->WorldToScreenPoint(world[i]);
            if (s.z <= 0) return false;  // behind the camera
            c[i] = {s.x, s.y};
        } else {
            c[i] = {world[i].x, world[i].y};
        }
    }
    // Inside a convex quadrilateral: on the same side of every edge, whichever way it winds.
    bool anyPositive = false, anyNegative = false;
    for (std::size_t i = 0; i < 4; ++i) {
        Vector2 a = c[i], b = c[(i + 1) % 4];
        float cross = (b.x - a.x) * (screen.y - a.y) - (b.y - a.y) * (screen.x - a.x);
        if (cross > 0) anyPositive = true;
        if (cross < 0) anyNegative = true;
    }
    if (anyPositive && anyNegative) return false;
    return anyPositive || anyNegative;  // a rectangle of no area contains nothing
}

void UIRect::Follow(Vector2 parentSize, Vector2 parentPivot, Vector2 authoredParentSize) {
    if (!laidOut_) parentSize_ = authoredParentSize;
    if (parentSize != parentSize_) {
        Vector2 shift = (anchor - parentPivot) * (parentSize - parentSize_);
        Transform& t = transform();
        t.set_localPosition(t.localPosition() + Vector3(shift.x, shift.y, 0));
    }
    laidOut_ = true;
    parentSize_ = parentSize;
}

CAFE_REGISTER(UIRect) {
    type.Base<Component>()
        .Field("size", &UIRect::size)
        .Field("pivot", &UIRect::pivot)
        .Field("anchor", &UIRect::anchor);
}

}  // namespace engine

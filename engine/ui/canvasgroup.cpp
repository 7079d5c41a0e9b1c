#include "engine/ui/canvasgroup.hpp"

#include <algorithm>
#include <typeinfo>

#include "engine/core/registry.hpp"

namespace engine {

namespace {
// Calls `f` for each enabled group from `object` upwards, until `f` returns false or a group
// ignores its parents.
template <class F>
void ForEachGroup(const GameObject& object, F&& f) {
    for (const GameObject* o = &object; o; o = o->parentObject()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            // Every selectable asks this each frame, up its whole hierarchy: a group is a
            // behaviour of exactly this (final) type, which is cheaper to test than a cast.
            const Component& component = *c;
            if (!component.isBehaviour() || typeid(component) != typeid(CanvasGroup)) continue;
            const auto* g = static_cast<const CanvasGroup*>(&component);
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        a *= std::clamp(g.alpha, 0.0f, 1.0f);
        return true;
    });
    return a;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        allowed = g.interactable;
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        blocks = g.blocksRaycasts;
        return blocks;
    });
    return blocks;
}

CAFE_REGISTER(CanvasGroup) {
    type.Base<Behaviour>()
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine

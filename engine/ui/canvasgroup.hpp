#pragma once
// CanvasGroup: fades, locks or lets touches through a whole panel at once. Its values apply
// to its own object and everything under it; alphas multiply down the hierarchy until a group
// that ignores its parents' groups.
#include "engine/core/component.hpp"

namespace engine {

class GameObject;

class CanvasGroup final : public Behaviour {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The product of the alphas of the enabled groups on `object` and its parents.
    static float EffectiveAlpha(const GameObject& object);
    // False when an enabled group on `object` or its parents is not interactable.
    static bool GroupsAllowInteraction(const GameObject& object);
    // False when an enabled group on `object` or its parents lets touches through.
    static bool GroupsBlockRaycasts(const GameObject& object);
};

}  // namespace engine

#include "engine/fx/subtree_shape.hpp"

#include "engine/core/component.hpp"
#include "engine/core/gameobject.hpp"

namespace engine {

namespace {
// Instance ids start at 1 and components are never fewer than one (the transform), so these
// marks cannot be mistaken for either.
constexpr int kNoRoot = 0;
constexpr int kInactive = -1;
}  // namespace

bool SubtreeShape::Unchanged(const GameObject* root) {
    at_ = 0;
    same_ = !marks_.empty();
    if (root)
        Walk(*root);
    else
        Note(kNoRoot);
    if (at_ != marks_.size()) {
        same_ = false;
        marks_.resize(at_);
    }
    return same_;
}

void SubtreeShape::Forget() { marks_.clear(); }

void SubtreeShape::Walk(const GameObject& object) {
    Note(object.instanceId());
    if (!object.activeInHierarchy()) {
        Note(kInactive);
        return;
    }
    const auto& components = object.components();
    Note(static_cast<int>(components.size()));
    Note(components.back()->instanceId());  // never empty: the transform is always there
    const auto& children = object.transform().children();
    Note(static_cast<int>(children.size()));
    for (const Transform* child : children) Walk(child->gameObject());
}

void SubtreeShape::Differs(int mark) {
    if (same_) {
        same_ = false;
        marks_.resize(at_);
    }
    marks_.push_back(mark);
    ++at_;
}

}  // namespace engine

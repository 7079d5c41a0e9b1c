/*
 * Keeps an object's components, its active state within the hierarchy and its lookup of children
 * by path. The transform is made with the object and stays first in the component list. Changes to
 * activity run down the tree from parent to child and are reported to the owning scene, if there
 * is one.
 */
#include "engine/core/gameobject.hpp"

#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // The transform, first in the list, goes last: the components may still speak to it.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::set_layer(int value) {
    if (value == layer_) return;
    layer_ = value;
    for (PlaceWatcher* w : transform_->watchers_) w->LayerChanged();
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // A template has no scene to be active in, so its own flag is all that changes.
    if (isTemplate()) return;
    Transform* p = transform_->parent();
    RecomputeActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::RecomputeActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        // While the scene is batching, the flag still changes but the scene is not told here.
        if (scene_ && !scene_->batching()) {
            if (now)
                scene_->OnObjectActivated(*this);
            else
                scene_->OnObjectDeactivated(*this);
        }
    }
    // A step run above may have re-parented or deactivated things: walk what is there now.
    std::vector<Transform*> kids = transform_->children();
    // Passes the member rather than `now`, which a step run above may have made out of date.
    for (Transform* c : kids)
        if (c->parent() == transform_) c->gameObject().RecomputeActive(activeInHierarchy_);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    // The new component may hear trigger stays, so an earlier finding no longer counts.
    stayHearers_ = -1;
    ++componentsAdded_;
    if (scene_) scene_->OnComponentAdded(c);
    return c;
}

GameObject* GameObject::parentObject() const {
    Transform* p = transform_->parent();
    return p ? &p->gameObject() : nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        // Takes one name per round: "Arm/Hand" finds the child Arm, then Hand below it. The first
        // child with a matching name wins, with no way back to a later namesake; a missing name
        // gives null and an empty path gives this object.
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (Transform* c : at->transform_->children())
            if (c->gameObject().name == part) {
                next = &c->gameObject();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

}  // namespace engine

#pragma once
// GameObject: a named object of the scene with a layer, an active flag, a transform and
// components. Objects are owned by their scene (or, for templates, by the template store).
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Component;
class Scene;

namespace detail {
// `c` as a T, or null. Lookups by class run every frame, and a dynamic_cast that fails walks
// the class tree comparing names; so each thread remembers, per T, whether the last classes
// it saw are a T (a class is a T or not for good).
template <class T>
struct ClassMemo {
    struct Entry {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    static inline thread_local Entry entries[16];
};
template <class T>
T* As(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        const std::type_info* type = &typeid(*c);
        const auto bits = reinterpret_cast<std::uintptr_t>(type);
        auto& e = ClassMemo<T>::entries[((bits >> 3) ^ (bits >> 7)) & 15];
        if (e.type != type) {
            T* t = dynamic_cast<T*>(c);
            e.type = type;
            e.is = t != nullptr;
            return t;
        }
        if (!e.is) return nullptr;
        // A plain downcast where the language allows one; a cast to an interface beside the
        // component still asks the class tree.
        if constexpr (requires(Component * p) { static_cast<T*>(p); })
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

class GameObject final : public Object {
  public:
    // Objects are made by Scene::Create or Instantiate, never directly by behaviours.
    explicit GameObject(std::string name);
    ~GameObject() override;

    std::string name;
    // The layer, 0 to 31 (the physics reads it as a bit of a mask). Set through set_layer, which
    // tells what keeps it (the object's colliders).
    int layer() const { return layer_; }
    void set_layer(int value);
    // The id the object has in its scene file ("" for objects made in code). Gives a stable
    // identity across starts where saved keys need one.
    std::string fileId;

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    bool isTemplate() const { return scene_ == nullptr; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // Takes a component made elsewhere (by the registry's factory).
    Component& Attach(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::As<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = detail::As<T>(c.get())) out.push_back(t);
        return out;
    }
    // Self first, then children depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (auto* t = child->gameObject().template GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->parentObject())
            if (includeInactive || o->activeInHierarchy_)
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    GameObject* parentObject() const;
    // The child with this name, or a path of names separated by '/'.
    GameObject* Find(std::string_view path) const;

    // For trigger reports: false once a stay report found no behaviour here with a stay step
    // of its own (one without is known after its first stay), until a component is added or
    // taken away. A pile of packs in a zone reports stays to objects that never hear them.
    bool mayHearTriggerStay() const { return stayHearers_ != 0; }
    void NoteTriggerStayHearers(bool any) const { stayHearers_ = any ? 1 : 0; }
    // Counts the components added to any object: only an added one can make an object found
    // deaf to stays hear them again, so trigger reports look again when this moves on.
    static std::uint64_t componentsAdded() { return componentsAdded_; }

  private:
    friend class Scene;
    friend class Transform;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool inactive) const {
        if (!inactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = detail::As<T>(c.get())) out.push_back(t);
        for (Transform* child : transform_->children())
            child->gameObject().template CollectInChildren<T>(out, inactive);
    }
    void RecomputeActive(bool parentActive);

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool everActive_ = false;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::int8_t stayHearers_ = -1;  // -1: not looked at since the components changed
    static inline std::uint64_t componentsAdded_ = 0;
};

}  // namespace engine

// Component lookups go through the owning object.
namespace engine {
inline Transform& Component::transform() const { return gameObject_->transform(); }
inline bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool inactive) const {
    return gameObject_->GetComponentInChildren<T>(inactive);
}
template <class T>
T* Component::GetComponentInParent(bool inactive) const {
    return gameObject_->GetComponentInParent<T>(inactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool inactive) const {
    return gameObject_->GetComponentsInChildren<T>(inactive);
}
}  // namespace engine

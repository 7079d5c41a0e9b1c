#pragma once
// Ref<T>: a reference to a scene object or component that reads as empty once its target
// is destroyed. The only kind of reference a behaviour keeps across frames.
#include <memory>

#include "engine/core/object.hpp"

namespace engine {

template <class T>
class Ref {
  public:
    using element_type = T;
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : anchor_(target ? static_cast<const Object*>(target)->anchor() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : anchor_(other.anchor()) {}

    T* get() const {
        return anchor_ && anchor_->object ? static_cast<T*>(anchor_->object) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    const std::shared_ptr<LifeAnchor>& anchor() const { return anchor_; }
    void reset() { anchor_.reset(); }

  private:
    std::shared_ptr<LifeAnchor> anchor_;
};

}  // namespace engine

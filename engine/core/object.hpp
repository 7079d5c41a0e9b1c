#pragma once
// The base of everything that lives in a scene: an instance id and a life anchor that
// references (Ref<T>) read to learn whether the object still exists.
#include <cstdint>
#include <memory>

namespace engine {

class Object;

// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct LifeAnchor {
    Object* object = nullptr;
};

class Object {
  public:
    Object();
    // A copy is a new object: a new id and a new anchor.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int instanceId() const { return instanceId_; }
    const std::shared_ptr<LifeAnchor>& anchor() const { return anchor_; }
    // True between the call to Destroy and the actual destruction at the end of the frame.
    bool destroyPending() const { return destroyPending_; }

  private:
    friend class Scene;
    int instanceId_;
    std::shared_ptr<LifeAnchor> anchor_;
    bool destroyPending_ = false;
};

}  // namespace engine

#pragma once
// Component: a piece of an object (transform, collider, behaviour...). Behaviour: a component
// with an enabled flag and the engine's steps, which the scene calls in its fixed order:
//   Awake (once, when the object is first active) -> OnEnable -> Start (once, before its
//   first per-frame step) -> FixedUpdate / Update / LateUpdate -> OnTrigger* -> OnDisable ->
//   OnDestroy; OnApplicationPause when the application is paused or resumed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Collider;
class TypeInfo;

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    // The registered type of this component (set by the registry's factory; null for
    // unregistered types made in code).
    const TypeInfo* type() const { return type_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // True for behaviours; the scene dispatches steps only to those.
    bool isBehaviour() const { return isBehaviour_; }
    // Called when the owning object becomes active in the hierarchy or stops being so,
    // for components that are not behaviours (colliders, agents, renderers).
    virtual void OnActiveChanged(bool /*activeInHierarchy*/) {}

  protected:
    GameObject* gameObject_ = nullptr;

  private:
    friend class GameObject;
    friend class Scene;
    friend class TypeInfo;
    friend class Behaviour;
    const TypeInfo* type_ = nullptr;
    bool isBehaviour_ = false;  // asked for every component on many lookups: no virtual call
};

class Behaviour : public Component {
  public:
    Behaviour() { isBehaviour_ = true; }
    Behaviour(const Behaviour& other);
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Runs the routine at once up to its first wait; it then belongs to this behaviour and
    // is stopped when this behaviour is disabled or destroyed. Returns 0 (and runs nothing)
    // when this behaviour is not active and enabled.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    int runningRoutines() const;

    // Calls the registered method `method` (no argument) after `delay` seconds of game time.
    void Invoke(std::string_view method, float delay);
    void CancelInvoke();

    // The steps that are called often. A behaviour that leaves one empty is marked the first
    // time the empty one runs, and from then on is left out of that step's calls.
    enum Step : std::uint8_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kTriggerStay = 8 };
    bool lacksStep(Step step) const { return (emptySteps_ & step) != 0; }
    // False for components that take no trigger reports themselves (colliders).
    bool hearsTriggers() const { return hearsTriggers_; }

    // The engine's steps. Empty by default.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& other);
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

  protected:
    bool hearsTriggers_ = true;

  private:
    friend class Scene;
    std::uint8_t emptySteps_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    std::size_t listIndex_ = 0;  // place in the scene's list of woken behaviours
};

}  // namespace engine

#include "engine/core/transform.hpp"

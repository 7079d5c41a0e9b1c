#pragma once
// Scene: owns the objects of one loaded scene, the templates it instantiates from, its
// systems and its routines, and calls the behaviours' steps in the engine's order.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/system.hpp"

namespace engine {

class Behaviour;
class Scheduler;

class Scene {
  public:
    explicit Scene(std::string name = "Scene", int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    int buildIndex() const { return buildIndex_; }
    // True while the scene is being torn down (its objects go without further reports).
    bool unloading() const { return unloading_; }

    // A new, active object at the root (or under `parent`); its behaviours wake as they are
    // added.
    GameObject& Create(std::string name, Transform* parent = nullptr);
    // A template object: outside the hierarchy, never active, used only as a source for
    // Instantiate. Owned by the scene.
    GameObject& CreateTemplate(std::string name);

    // Deep copy of `original` (template or live object) with every reference that pointed
    // into the original's tree pointed into the copy. The copy's behaviours wake before this
    // returns when it ends up active.
    GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);

    // Destroyed at the end of the frame (or once `delay` seconds of game time have passed).
    void Destroy(GameObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);

    // Loading: lifecycle calls wait until the batch ends, then run for the whole tree.
    void BeginBatch();
    void EndBatch();
    bool batching() const { return batchDepth_ > 0; }

    std::vector<GameObject*> roots() const;
    // Every object, active or not, in creation order (templates excluded).
    std::vector<GameObject*> AllObjects() const;
    GameObject* FindByFileId(std::string_view fileId) const;
    // By name or path of names from a root ("Canvas/Money").
    GameObject* Find(std::string_view path) const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_)
            if (o && (includeInactive || o->activeInHierarchy()))
                for (auto& c : o->components())
                    if (auto* t = detail::As<T>(c.get()))
                        if (includeInactive || !c->isBehaviour() ||
                            static_cast<Behaviour*>(c.get())->enabled())
                            return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (o && (includeInactive || o->activeInHierarchy()))
                for (auto& c : o->components())
                    if (auto* t = detail::As<T>(c.get())) out.push_back(t);
        return out;
    }

    // The scene's system of kind S, made on first use.
    template <class S>
    S& System() {
        auto it = systems_.find(std::type_index(typeid(S)));
        if (it != systems_.end()) return static_cast<S&>(*it->second);
        auto s = std::make_unique<S>(*this);
        S& ref = *s;
        AddSystem(std::type_index(typeid(S)), std::move(s));
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        auto it = systems_.find(std::type_index(typeid(S)));
        return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    Scheduler& scheduler() { return *scheduler_; }

    // The frame, in the engine's order; Engine::Frame calls these.
    void RunPendingStarts();
    void FixedStep(float fixedDelta);
    void UpdateStep(float delta);
    void LateStep(float delta);
    void EndOfFrame();
    void ApplicationPause(bool paused);

    // Calls each enabled behaviour that is active in the hierarchy (in wake order).
    void ForEachActiveBehaviour(const std::function<void(Behaviour&)>& f);

    int objectCount() const;

  private:
    friend class GameObject;
    friend class Behaviour;
    friend class Component;
    void AddSystem(std::type_index key, std::unique_ptr<SceneSystem> system);
    GameObject& Adopt(std::unique_ptr<GameObject> object);
    GameObject& CopyTree(const GameObject& original, Transform* parent,
                         std::unordered_map<const Object*, Object*>& map);
    // Lifecycle, driven by GameObject::SetActive, AddComponent and Behaviour::set_enabled.
    void OnObjectActivated(GameObject& object);
    void OnComponentAdded(Component& component);
    void OnObjectDeactivated(GameObject& object);
    void WakeBehaviour(Behaviour& b);
    void EnableBehaviour(Behaviour& b);
    void DisableBehaviour(Behaviour& b);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void ProcessDestroys(bool endOfFrame);
    void CompactObjects();
    void CloseGaps();
    void Unlist(Behaviour& b);
    // Places in behaviours_ of the enabled behaviours on active objects that have one of the
    // often-called steps, in wake order. Kept as behaviours are switched on and off (most of
    // a cafe's behaviours sit on objects switched off: the looks of items, hidden panels), so
    // a pass touches only those that may run. A pass walks it while it changes: `at` is the
    // place being run, moved along with what is put in or taken out before it.
    struct StepList {
        std::vector<std::size_t> slots;
        bool walking = false;   // a pass is walking the list
        std::ptrdiff_t at = 0;  // the place it runs; -1 when the first place was just taken out
    };
    enum StepPass { kFixedPass, kUpdatePass, kLatePass, kPassCount };
    static Behaviour::Step StepOf(StepPass pass);
    void ListForSteps(Behaviour& b);
    void UnlistFromSteps(const Behaviour& b);
    static void Unlist(StepList& list, std::size_t slot);
    void RunStep(StepPass pass);
    StepList stepLists_[kPassCount];
    std::size_t unlisted_ = 0;  // gaps in behaviours_
    std::size_t nullSlots_ = 0;

    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // null slots compacted at frame end
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::unordered_map<const GameObject*, std::size_t> slots_;  // index in objects_ / templates_
    std::vector<Behaviour*> behaviours_;  // woken behaviours in wake order; null once gone
    std::vector<Ref<Behaviour>> pendingStart_;
    struct PendingDestroy {
        Ref<Object> target;
        double at;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    int batchDepth_ = 0;
    bool unloading_ = false;
    std::vector<Ref<GameObject>> batchRoots_;
    std::unique_ptr<Scheduler> scheduler_;
    std::map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemOrder_;
    // Calls `step` on each system in order. A step may make a new system: it joins from the
    // next call, as the walk goes over a copy made only when the systems changed.
    template <class Step>
    void ForEachSystem(Step step);
    std::vector<SceneSystem*> systemWalk_;
    bool systemsChanged_ = false;
    int systemWalkDepth_ = 0;
};

}  // namespace engine

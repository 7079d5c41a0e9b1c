/*
 * Holds a scene's objects and takes their behaviours from waking to destruction. Activation gives
 * a behaviour a slot in behaviours_ and wakes it; enabling enters that slot in a sorted list per
 * step pass and queues its start. RunPendingStarts must run before a behaviour gets steps, since
 * RunStep skips those not started. Destroy only queues, and EndOfFrame carries out what is due.
 * Slots are emptied, not shifted, so indexes held elsewhere stay right until CloseGaps or
 * CompactObjects renumbers them.
 */
#include "engine/core/scene.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

Scene::Scene(std::string name, int buildIndex)
    : name_(std::move(name)),
      buildIndex_(buildIndex),
      scheduler_(std::make_unique<Scheduler>(*this)) {}

Scene::~Scene() {
    unloading_ = true;
    // Everything goes as if destroyed at the end of a frame: disable, destroy, then free.
    for (GameObject* root : roots()) DestroyNow(*root);
    // Only now, because DestroyNow above still calls StopAll on the scheduler.
    scheduler_.reset();
    systemWalk_.clear();
    systemOrder_.clear();
    systems_.clear();
    for (auto& t : templates_)
        if (t) t->anchor_->object = nullptr;
    templates_.clear();
}

// ---- making objects ---------------------------------------------------------------------

GameObject& Scene::Adopt(std::unique_ptr<GameObject> object) {
    GameObject& o = *object;
    o.scene_ = this;
    // Noted before the push: with 5 places in use, the new object gets slot 5.
    slots_[&o] = objects_.size();
    objects_.push_back(std::move(object));
    return o;
}

GameObject& Scene::Create(std::string name, Transform* parent) {
    // A child of a template is a template too: it stays out of objects_ and nothing here wakes it.
    if (parent && parent->gameObject().isTemplate()) {
        GameObject& t = CreateTemplate(std::move(name));
        t.transform().parent_ = parent;
        parent->children_.push_back(&t.transform());
        return t;
    }
    GameObject& o = Adopt(std::make_unique<GameObject>(std::move(name)));
    if (parent) {
        o.transform_->parent_ = parent;
        parent->children_.push_back(o.transform_);
    }
    bool parentActive = parent ? parent->gameObject().activeInHierarchy() : true;
    if (batchDepth_ > 0) {
        // Within a batch only the flag is set and nobody is woken. A parentless object is noted
        // for EndBatch, which reaches the children by walking down from it.
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        if (!parent) batchRoots_.emplace_back(&o);
    } else {
        o.RecomputeActive(parentActive);
    }
    return o;
}

GameObject& Scene::CreateTemplate(std::string name) {
    auto t = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *t;
    // Templates share slots_ with live objects, but their numbers index templates_.
    slots_[&ref] = templates_.size();
    templates_.push_back(std::move(t));
    return ref;
}

void Scene::OnComponentAdded(Component& c) {
    GameObject& o = c.gameObject();
    // Nothing is lost by returning: OnObjectActivated goes through all components once the object
    // becomes active.
    if (batchDepth_ > 0 || !o.activeInHierarchy()) return;
    if (c.isBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        WakeBehaviour(b);
        // Awake may have disabled the behaviour, switched its object off or already led to its
        // enabling, so all three are checked after it.
        if (b.enabled_ && o.activeInHierarchy() && !b.enableCalled_) EnableBehaviour(b);
    } else {
        c.OnActiveChanged(true);
    }
}

// ---- Instantiate ------------------------------------------------------------------------

GameObject& Scene::CopyTree(const GameObject& original, Transform* parent,
                            std::unordered_map<const Object*, Object*>& map) {
    GameObject& copy = Create(original.name, parent);
    copy.set_layer(original.layer());
    copy.activeSelf_ = original.activeSelf_;
    // Keeps the half-built copy from counting as active until EndBatch settles the flag.
    copy.activeInHierarchy_ = false;
    map[&original] = &copy;
    map[original.transform_] = copy.transform_;
    Transform& t = *copy.transform_;
    t.localPosition_ = original.transform_->localPosition_;
    t.localRotation_ = original.transform_->localRotation_;
    t.localScale_ = original.transform_->localScale_;
    t.MarkDirty();
    const Registry& reg = Registry::Get();
    // Starts at 1 because the transform came with the new object and was copied field by field
    // above.
    for (std::size_t i = 1; i < original.components_.size(); ++i) {
        const Component& c = *original.components_[i];
        const TypeInfo* type = c.type() ? c.type() : reg.TypeOf(c);
        if (!type || !type->clone) {
            Log::Line("Instantiate: a component of '" + original.name +
                      "' cannot be copied (unregistered type)");
            // A skipped component gets no entry in `map`, so the remap in Instantiate hands a
            // pointer to it back unchanged, still aimed at the original's component.
            continue;
        }
        std::unique_ptr<Component> cc = type->clone(c);
        cc->type_ = type;
        Component& placed = *cc;
        cc->gameObject_ = &copy;
        copy.components_.push_back(std::move(cc));
        copy.stayHearers_ = -1;
        map[&c] = &placed;
    }
    for (Transform* child : original.transform_->children())
        CopyTree(child->gameObject(), copy.transform_, map);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
    Vector3 p = original.transform_->localPosition_;
    Quaternion r = original.transform_->localRotation_;
    // The overload below places the copy by set_position. With an original at local (1,0,0) and a
    // plain parent at (10,0,0), that gives local (-9,0,0); setting the local pose afterwards
    // brings it back to (1,0,0).
    GameObject& o = Instantiate(original, p, r, parent);
    // Without a pose, the copy keeps the original's local pose under its new parent.
    o.transform_->set_localPosition(p);
    o.transform_->set_localRotation(r);
    return o;
}

GameObject& Scene::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    std::unordered_map<const Object*, Object*> map;
    // The batch holds back every wake until pointers and pose are in place, so no Awake sees
    // fields that still point into the original.
    BeginBatch();
    GameObject& copy = CopyTree(original, parent, map);
    // Roots of a batch are woken by EndBatch; a copy under a parent is woken here.
    if (parent) batchRoots_.emplace_back(&copy);
    // Pointers inside the copied tree move to their copies, and those leading out of it stay. A
    // door's pointer to its own hinge becomes the new hinge, but one to a shared lamp is kept.
    RemapFn remap = [&map](Object* o) -> Object* {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    };
    // The map also holds the game objects themselves; the cast gives null for them and they are
    // passed over.
    for (auto& [from, to] : map) {
        auto* c = dynamic_cast<Component*>(to);
        const TypeInfo* type = c ? Registry::Get().TypeOf(*c) : nullptr;
        if (!type) continue;
        for (const FieldInfo* f : type->AllFields())
            if (f->access) f->codec->Remap(f->access(c), remap);
    }
    copy.transform_->set_position(position);
    copy.transform_->set_rotation(rotation);
    copy.activeInHierarchy_ = false;
    // Wakes the copy only if this is the outermost batch; inside another one it stays inactive
    // until that ends.
    EndBatch();
    return copy;
}

void Scene::BeginBatch() { ++batchDepth_; }

void Scene::EndBatch() {
    if (--batchDepth_ > 0) return;
    std::vector<Ref<GameObject>> roots;
    // Emptied before anything wakes, so a batch begun by one of the steps below gathers its own
    // roots.
    roots.swap(batchRoots_);
    // First settle every flag, then wake: a step may look at objects loaded after its own.
    std::vector<GameObject*> order;
    // Goes through inactive branches as well, so their flags are set too: an object with
    // activeSelf_ true under an inactive parent gets false and is left out of `order`. Parents
    // enter `order` before their children.
    std::function<void(GameObject&, bool)> settle = [&](GameObject& o, bool parentActive) {
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        if (o.activeInHierarchy_) order.push_back(&o);
        for (Transform* c : o.transform_->children()) settle(c->gameObject(), o.activeInHierarchy_);
    };
    for (auto& r : roots)
        if (GameObject* o = r.get()) {
            Transform* p = o->transform_->parent();
            settle(*o, p ? p->gameObject().activeInHierarchy() : true);
        }
    // A step may switch objects further down on or off: each is woken only if still active.
    std::vector<Ref<GameObject>> refs(order.begin(), order.end());
    for (auto& r : refs)
        if (GameObject* o = r.get(); o && o->activeInHierarchy_) OnObjectActivated(*o);
}

// ---- lifecycle --------------------------------------------------------------------------

void Scene::WakeBehaviour(Behaviour& b) {
    if (b.awoken_) return;
    // Set before Awake, so switching the object off and on inside it cannot wake the behaviour
    // twice. The slot is also given first, since ListForSteps needs it; slots therefore follow
    // waking order, and so do the steps.
    b.awoken_ = true;
    b.listIndex_ = behaviours_.size();
    behaviours_.push_back(&b);
    b.Awake();
}

void Scene::EnableBehaviour(Behaviour& b) {
    if (b.enableCalled_) return;
    // This flag pairs the calls: OnEnable and OnDisable take turns, however often the object or
    // the behaviour is switched.
    b.enableCalled_ = true;
    ListForSteps(b);
    // A behaviour switched off and on before its start can be queued twice; started_ lets only the
    // first entry run Start.
    if (!b.started_) pendingStart_.emplace_back(&b);
    b.OnEnable();
}

void Scene::DisableBehaviour(Behaviour& b) {
    if (!b.enableCalled_) return;
    b.enableCalled_ = false;
    UnlistFromSteps(b);
    b.OnDisable();
    // Comes after OnDisable, so routines started in there are stopped as well.
    scheduler_->StopAll(b);
}

void Scene::OnObjectActivated(GameObject& o) {
    o.everActive_ = true;
    // Index loop: a step may add components to its own object.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        // An earlier component's step may have switched the object off; the others then wait for
        // the next activation.
        if (!o.activeInHierarchy_) return;
        Component* c = o.components_[i].get();
        if (c->isBehaviour()) {
            auto* b = static_cast<Behaviour*>(c);
            WakeBehaviour(*b);
            if (b->enabled_ && o.activeInHierarchy_) EnableBehaviour(*b);
        } else {
            c->OnActiveChanged(true);
        }
    }
}

void Scene::OnObjectDeactivated(GameObject& o) {
    // No check for woken or enabled is needed, as DisableBehaviour returns at once for a behaviour
    // whose OnEnable has not run.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->isBehaviour())
            DisableBehaviour(*static_cast<Behaviour*>(c));
        else
            c->OnActiveChanged(false);
    }
}

void Scene::RunPendingStarts() {
    // Starts may make new objects whose Start runs in this same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i].get();
        if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
        // Set before the call, so a nested pass cannot start it again.
        b->started_ = true;
        b->Start();
    }
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](const Ref<Behaviour>& r) {
                                           Behaviour* b = r.get();
                                           // Disabled entries may go too, because EnableBehaviour
                                           // queues them again when they come back. One still
                                           // enabled but not yet started stays for a later pass.
                                           return !b || b->started_ || !b->enableCalled_;
                                       }),
                        pendingStart_.end());
}

Behaviour::Step Scene::StepOf(StepPass pass) {
    switch (pass) {
        case kFixedPass:
            return Behaviour::kFixedUpdate;
        case kUpdatePass:
            return Behaviour::kUpdate;
        default:
            return Behaviour::kLateUpdate;
    }
}

void Scene::ListForSteps(Behaviour& b) {
    const std::size_t slot = b.listIndex_;
    // A behaviour that has not been woken has no slot of its own; comparing the pointer catches an
    // index that belongs to another.
    if (slot >= behaviours_.size() || behaviours_[slot] != &b) return;
    for (int p = 0; p < kPassCount; ++p) {
        // RunStep drops behaviours found without a step; this keeps them from coming back at the
        // next enabling.
        if (b.lacksStep(StepOf(static_cast<StepPass>(p)))) continue;
        StepList& list = stepLists_[p];
        auto it = std::lower_bound(list.slots.begin(), list.slots.end(), slot);
        if (it != list.slots.end() && *it == slot) continue;
        const std::ptrdiff_t place = it - list.slots.begin();
        list.slots.insert(it, slot);
        // Keeps `at` on the same entry. With slots 2, 5, 9 and `at` 1 (slot 5), adding 3 gives 2,
        // 3, 5, 9 and `at` becomes 2, still slot 5.
        if (list.walking && place <= list.at) ++list.at;
    }
}

void Scene::Unlist(StepList& list, std::size_t slot) {
    auto it = std::lower_bound(list.slots.begin(), list.slots.end(), slot);
    if (it == list.slots.end() || *it != slot) return;
    const std::ptrdiff_t place = it - list.slots.begin();
    list.slots.erase(it);
    // With slots 2, 5, 9 and `at` 1, removing 5 gives 2, 9 and `at` 0, so the loop's increment
    // lands on 9. Removing the first entry during its own step takes `at` to -1, which is why it
    // is signed.
    if (list.walking && place <= list.at) --list.at;
}

void Scene::UnlistFromSteps(const Behaviour& b) {
    const std::size_t slot = b.listIndex_;
    if (slot >= behaviours_.size() || behaviours_[slot] != &b) return;
    for (StepList& list : stepLists_) Unlist(list, slot);
}

void Scene::RunStep(StepPass pass) {
    const Behaviour::Step step = StepOf(pass);
    StepList& list = stepLists_[pass];
    if (list.walking) return;  // a step that runs the same pass again runs nothing
    // Behaviours woken during the pass have not started: they wait for the next one. One
    // switched on again during the pass runs in it if its place is still ahead; `next` keeps
    // one switched off and on again in its own step from running twice.
    std::size_t next = 0;
    // Those found without the step are taken out together after the pass: one by one, each
    // moved the rest of the list down (a whole cafe's first frame finds thousands).
    std::size_t lacking = 0;
    list.walking = true;
    for (list.at = 0; list.at < static_cast<std::ptrdiff_t>(list.slots.size()); ++list.at) {
        const std::size_t slot = list.slots[static_cast<std::size_t>(list.at)];
        // If slot 5 unlists and lists itself again in its own step, the walk meets it once more,
        // but `next` is 6 by then and it is skipped.
        if (slot < next) continue;
        next = slot + 1;
        Behaviour* b = behaviours_[slot];
        if (!b || !b->started_ || !b->enabled_ || !b->gameObject_ ||
            !b->gameObject_->activeInHierarchy())
            continue;
        switch (pass) {
            case kFixedPass:
                b->FixedUpdate();
                break;
            case kUpdatePass:
                b->Update();
                break;
            default:
                b->LateUpdate();
                break;
        }
        // The step may have destroyed the behaviour (it is then unlisted before it goes).
        if (behaviours_[slot] == b && b->lacksStep(step)) ++lacking;
    }
    list.walking = false;
    if (lacking > 0)
        list.slots.erase(std::remove_if(list.slots.begin(), list.slots.end(),
                                        [this, step](std::size_t slot) {
                                            const Behaviour* b = behaviours_[slot];
                                            return b && b->lacksStep(step);
                                        }),
                         list.slots.end());
}

template <class Step>
void Scene::ForEachSystem(Step step) {
    // A step may make a system (a trigger report showing the first canvas): walk a copy.
    if (systemWalkDepth_ > 0) {
        // Refreshing systemWalk_ here would change the vector the outer walk is going through, so
        // a nested walk takes its own copy. The outermost walk reuses systemWalk_ and copies only
        // after a change.
        const std::vector<SceneSystem*> systems = systemOrder_;
        for (SceneSystem* s : systems) step(*s);
        return;
    }
    if (systemsChanged_ || systemWalk_.size() != systemOrder_.size()) {
        systemWalk_ = systemOrder_;
        systemsChanged_ = false;
    }
    ++systemWalkDepth_;
    for (SceneSystem* s : systemWalk_) step(*s);
    --systemWalkDepth_;
}

void Scene::FixedStep(float fixedDelta) {
    // Physics and every FixedUpdate come before the scheduler pass, so a routine waiting on
    // Wait::FixedStep resumes with both done.
    ForEachSystem([fixedDelta](SceneSystem& s) { s.PhysicsStep(fixedDelta); });
    RunStep(kFixedPass);
    scheduler_->RunPass(Scheduler::Pass::AfterFixedStep);
}

void Scene::UpdateStep(float delta) {
    RunStep(kUpdatePass);
    scheduler_->RunPass(Scheduler::Pass::AfterUpdate);
    scheduler_->RunInvokes();
    // Systems come last, after Update, routines and invokes, so they work on what those changed in
    // this frame.
    ForEachSystem([delta](SceneSystem& s) { s.FrameStep(delta); });
}

void Scene::LateStep(float delta) {
    RunStep(kLatePass);
    ForEachSystem([delta](SceneSystem& s) { s.LateStep(delta); });
}

void Scene::EndOfFrame() {
    // Routines run before the destruction, so they still find objects destroyed during this frame,
    // and what they destroy without delay can go in the same call.
    scheduler_->RunPass(Scheduler::Pass::EndOfFrame);
    ProcessDestroys(true);
    // The gaps are closed once they are an eighth of the list: closing them touches every
    // behaviour after the first gap (a whole cafe holds thousands), and the passes skip the
    // gaps meanwhile.
    if (unlisted_ > 0 && unlisted_ * 8 >= behaviours_.size()) CloseGaps();
}

// Must not run inside a RunStep pass, whose `slot` and `next` hold the old numbers.
void Scene::CloseGaps() {
    const auto first = std::find(behaviours_.begin(), behaviours_.end(), nullptr);
    const auto from = static_cast<std::size_t>(first - behaviours_.begin());
    const std::size_t before = behaviours_.size();
    behaviours_.erase(std::remove(first, behaviours_.end(), nullptr), behaviours_.end());
    // The lists keep their order: only their places past the first gap move down.
    std::vector<std::size_t> moved(before - from, 0);
    // For A, gap, B, gap, C the first gap is 1: B goes from 2 to 1 and C from 4 to 2, so `moved`
    // holds 1 at place 1 and 2 at place 3, and a step list of 0, 2, 4 becomes 0, 1, 2. The old
    // index must be read before it is overwritten.
    for (std::size_t i = from; i < behaviours_.size(); ++i) {
        moved[behaviours_[i]->listIndex_ - from] = i;
        behaviours_[i]->listIndex_ = i;
    }
    unlisted_ = 0;
    for (StepList& l : stepLists_)
        for (std::size_t& slot : l.slots)
            if (slot >= from) slot = moved[slot - from];
}

void Scene::Unlist(Behaviour& b) {
    if (b.listIndex_ < behaviours_.size() && behaviours_[b.listIndex_] == &b) {
        // Must come before the slot is emptied, because UnlistFromSteps checks that the slot still
        // holds this behaviour.
        UnlistFromSteps(b);
        behaviours_[b.listIndex_] = nullptr;
        ++unlisted_;
    }
}

void Scene::ApplicationPause(bool paused) {
    // The count is fixed first, so behaviours woken by a callback are not told; those destroyed
    // leave a null slot, which is skipped.
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled())
            b->OnApplicationPause(paused);
}

void Scene::ForEachActiveBehaviour(const std::function<void(Behaviour&)>& f) {
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) f(*b);
}

// ---- destruction ------------------------------------------------------------------------

void Scene::Destroy(GameObject& object, float delay) {
    if (object.isTemplate()) return;
    // Once set, the flag stays: a later call with a delay does not clear it.
    object.destroyPending_ = delay <= 0 || object.destroyPending_;
    pendingDestroy_.push_back({Ref<Object>(&object), Time::time() + delay});
}

void Scene::Destroy(Component& component, float delay) {
    if (&component == &component.gameObject().transform()) {
        Log::Line("a transform cannot be destroyed on its own; destroy its object");
        return;
    }
    if (delay <= 0) component.destroyPending_ = true;
    pendingDestroy_.push_back({Ref<Object>(&component), Time::time() + delay});
}

void Scene::ProcessDestroys(bool) {
    if (pendingDestroy_.empty()) return;
    const double now = Engine::Current().clock().time;
    // Due entries are moved out before any is carried out, since OnDisable or OnDestroy may call
    // Destroy and grow pendingDestroy_. Such new requests wait for the next call.
    std::vector<PendingDestroy> due;
    for (auto it = pendingDestroy_.begin(); it != pendingDestroy_.end();) {
        if (!it->target) {
            it = pendingDestroy_.erase(it);
        } else if (it->at <= now) {
            due.push_back(std::move(*it));
            it = pendingDestroy_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& d : due) {
        Object* o = d.target.get();
        // An earlier entry may have taken this one along, as when a parent and its child are both
        // due or an object was queued twice.
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o))
            DestroyNow(*go);
        else if (auto* c = dynamic_cast<Component*>(o))
            DestroyComponentNow(*c);
    }
}

void Scene::DestroyComponentNow(Component& c) {
    GameObject& o = c.gameObject();
    if (c.isBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        DisableBehaviour(b);
        // OnDestroy goes only to behaviours whose Awake ran. StopAll follows even after
        // DisableBehaviour, which returns early for one already disabled and cannot stop routines
        // begun in OnDestroy.
        if (b.awoken_) b.OnDestroy();
        scheduler_->StopAll(b);
        Unlist(b);
    } else if (o.activeInHierarchy()) {
        c.OnActiveChanged(false);
    }
    // Cleared while the component still exists, so whoever looks through the anchor finds null
    // rather than freed memory.
    c.anchor_->object = nullptr;
    auto& list = o.components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            list.erase(it);
            break;
        }
    o.stayHearers_ = -1;
}

void Scene::DestroyNow(GameObject& root) {
    // Leave the hierarchy first, so the steps below see the object as gone from its parent.
    if (root.activeInHierarchy_) {
        root.activeSelf_ = false;
        root.RecomputeActive(false);
    }
    std::vector<GameObject*> tree;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        for (Transform* c : o.transform_->children()) collect(c->gameObject());
        tree.push_back(&o);  // children before parents
    };
    collect(root);
    for (GameObject* o : tree)
        for (auto& c : o->components_)
            if (c->isBehaviour()) {
                auto* b = static_cast<Behaviour*>(c.get());
                if (b->awoken_) b->OnDestroy();
                scheduler_->StopAll(*b);
                Unlist(*b);
            }
    // Left until after the OnDestroy calls, which can therefore still reach the parent.
    if (Transform* p = root.transform_->parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), root.transform_), sib.end());
        root.transform_->parent_ = nullptr;
    }
    // All anchors in the tree are cleared before the first object is freed, so destructors that
    // look through one find null for the whole tree.
    for (GameObject* o : tree) {
        o->anchor_->object = nullptr;
        for (auto& c : o->components_) c->anchor_->object = nullptr;
    }
    for (GameObject* o : tree) {
        auto it = slots_.find(o);
        if (it == slots_.end()) continue;
        std::size_t slot = it->second;
        slots_.erase(it);
        // A template's number could fall on some other object's place, so the pointer is compared
        // first. Resetting frees the object but leaves its place, and the other slots stay right.
        if (slot < objects_.size() && objects_[slot].get() == o) objects_[slot].reset();
    }
    // Needs more than 64 gaps and more than half the list: of 200 places, 100 gaps are kept and
    // 101 lead to compaction.
    if (nullSlots_ += tree.size(); nullSlots_ > 64 && nullSlots_ * 2 > objects_.size())
        CompactObjects();
}

void Scene::CompactObjects() {
    std::vector<std::unique_ptr<GameObject>> kept;
    kept.reserve(objects_.size() - nullSlots_);
    for (auto& o : objects_)
        if (o) {
            // The pointer is the key, so it is read before the move empties `o`. Order is kept,
            // which FindByFileId and Find depend on to pick the first match.
            slots_[o.get()] = kept.size();
            kept.push_back(std::move(o));
        }
    objects_.swap(kept);
    nullSlots_ = 0;
}

// ---- lookups ----------------------------------------------------------------------------

std::vector<GameObject*> Scene::roots() const {
    // Returned as a separate list, which the destructor needs: DestroyNow may compact objects_
    // while it loops.
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->transform_->parent()) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o) out.push_back(o.get());
    return out;
}

GameObject* Scene::FindByFileId(std::string_view id) const {
    for (auto& o : objects_)
        if (o && o->fileId == id) return o.get();
    return nullptr;
}

GameObject* Scene::Find(std::string_view path) const {
    // For "Kitchen/Oven/Door" the root is "Kitchen" and "Oven/Door" is looked up below it. Only
    // the first root of that name is tried, even if a later one holds the rest of the path.
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& o : objects_)
        if (o && !o->transform_->parent() && o->name == first)
            return slash == std::string_view::npos ? o.get() : o->Find(path.substr(slash + 1));
    return nullptr;
}

int Scene::objectCount() const { return static_cast<int>(objects_.size() - nullSlots_); }

void Scene::AddSystem(std::type_index key, std::unique_ptr<SceneSystem> system) {
    SceneSystem* s = system.get();
    systems_[key] = std::move(system);
    systemOrder_.push_back(s);
    // Being stable, the sort puts a new system after those already there with an equal order().
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                     [](SceneSystem* a, SceneSystem* b) { return a->order() < b->order(); });
    // A walk under way goes on over its copy without the new system; the next outermost walk picks
    // it up.
    systemsChanged_ = true;
}

}  // namespace engine

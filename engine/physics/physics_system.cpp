#include "engine/physics/physics_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/contact_solver.hpp"
#include "engine/physics/trigger_reports.hpp"

namespace engine {

using physics_detail::FreePositionAxes;
using physics_detail::FreeRotationAxes;

namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Aabb& b) { return Finite(b.min) && Finite(b.max); }

// Whether an authored shape is as it was read: `key == r.key`, answered for nearly every
// collider of every step by one comparison of the bytes (equal bytes are equal numbers unless
// one is not a number; other bytes may still be equal numbers, 0 and -0).
bool SameKey(const Collider::ShapeKey& key, const physics_detail::ColliderRecord& r) {
    // The bytes on purpose: the two cases where bytes and numbers disagree are answered below.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    if (std::memcmp(&key, &r.key, sizeof key) == 0) return !r.keyHasNaN;
    return key == r.key;
}

// Nothing that moves less than this per step, and slower than the speeds below, is awake.
constexpr float kRestDistance = 0.002f;
constexpr float kRestSpeed = 0.05f;
constexpr float kRestTurn = 0.05f;

}  // namespace

PhysicsSystem::PhysicsSystem(Scene& scene)
    : scene_(scene),
      triggers_(std::make_unique<TriggerReports>()),
      solver_(std::make_unique<ContactSolver>()) {}

PhysicsSystem::~PhysicsSystem() {
    for (ColliderRecord& r : colliders_)
        if (r.collider) {
            r.collider->slot_.Reset();
            r.collider->transform().StopWatching(*r.collider);
        }
    for (BodyRecord& r : bodies_)
        if (r.body) r.body->state_.index = -1, r.body->state_.system = nullptr;
}

// ---- layers ---------------------------------------------------------------------------------

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Line("IgnoreLayerCollision: layers run from 0 to 31");
        return;
    }
    if (GetIgnoreLayerCollision(a, b) == ignore) return;
    if (ignore) {
        ignoreMatrix_[a] |= 1u << b;
        ignoreMatrix_[b] |= 1u << a;
    } else {
        ignoreMatrix_[a] &= ~(1u << b);
        ignoreMatrix_[b] &= ~(1u << a);
    }
    layersChanged_ = true;
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignoreMatrix_[a] >> b) & 1u;
}

bool PhysicsSystem::LayersInteract(int a, int b) const { return !GetIgnoreLayerCollision(a, b); }

// ---- joining and leaving --------------------------------------------------------------------

void PhysicsSystem::Add(Collider& c) {
    if (c.slot_.system) return;
    int i;
    if (!freeColliders_.empty()) {
        i = freeColliders_.back();
        freeColliders_.pop_back();
    } else {
        i = static_cast<int>(colliders_.size());
        colliders_.emplace_back();
    }
    ColliderRecord& r = colliders_[static_cast<std::size_t>(i)];
    r = ColliderRecord();
    r.collider = &c;
    r.object = &c.gameObject();
    r.transform = &c.transform();
    r.serial = nextSerial_++;
    c.slot_.index = i;
    c.slot_.system = this;
    // From here on every move of it (or of a parent) and every change of its shape, its trigger
    // flag or its layer puts it on the list the next step looks at.
    c.transform().Watch(c);
    r.retest = true;
    ReadShape(i);
    FileInGrid(i);
    MarkMoved(i);
    AttachToBody(i);
}

void PhysicsSystem::Remove(Collider& c) {
    if (c.slot_.system != this) return;
    const int i = c.slot_.index;
    ColliderRecord& r = colliders_[static_cast<std::size_t>(i)];
    if (r.body >= 0) {
        auto& list = bodies_[static_cast<std::size_t>(r.body)].colliders;
        list.erase(std::remove(list.begin(), list.end(), i), list.end());
    }
    if (r.valid) vacated_.push_back(r.box);
    bodyGrid_.Remove(i);
    staticGrid_.Remove(i);
    triggerGrid_.Remove(i);
    // Its places on the lists of changes are skipped: the flags say it is on none.
    r = ColliderRecord();
    freeColliders_.push_back(i);
    c.slot_.Reset();
    c.transform().StopWatching(c);
    // Last, as the exit reports run behaviours that may change anything.
    triggers_->Forget(i, scene_.unloading());
}

void PhysicsSystem::Add(Rigidbody& b) {
    if (b.state_.system) return;
    int i;
    if (!freeBodies_.empty()) {
        i = freeBodies_.back();
        freeBodies_.pop_back();
    } else {
        i = static_cast<int>(bodies_.size());
        bodies_.emplace_back();
    }
    BodyRecord& r = bodies_[static_cast<std::size_t>(i)];
    r = BodyRecord();
    r.body = &b;
    r.serial = nextSerial_++;
    b.state_.index = i;
    b.state_.system = this;
    Transform& t = b.transform();
    r.position = t.position();
    r.rotation = t.rotation();
    r.version = t.version();
    ReattachBelow(b.gameObject());
}

void PhysicsSystem::Remove(Rigidbody& b) {
    if (b.state_.system != this) return;
    const int i = b.state_.index;
    BodyRecord& r = bodies_[static_cast<std::size_t>(i)];
    std::vector<int> orphans;
    orphans.swap(r.colliders);
    r = BodyRecord();
    freeBodies_.push_back(i);
    b.state_.index = -1;
    b.state_.system = nullptr;
    for (int ci : orphans) {
        colliders_[static_cast<std::size_t>(ci)].body = -1;
        AttachToBody(ci);
    }
}

void PhysicsSystem::AttachToBody(int ci) {
    ColliderRecord& r = colliders_[static_cast<std::size_t>(ci)];
    Rigidbody* found = nullptr;
    for (Transform* t = &r.collider->transform(); t && !found; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = detail::As<Rigidbody>(comp.get()); rb && rb->state_.system == this) {
                found = rb;
                break;
            }
    const int now = found ? found->state_.index : -1;
    r.chain = ChainOf(r.collider->transform());
    if (now == r.body && r.collider->slot_.body == found) return;
    if (r.body >= 0 && r.body != now) {
        auto& list = bodies_[static_cast<std::size_t>(r.body)].colliders;
        list.erase(std::remove(list.begin(), list.end(), ci), list.end());
    }
    r.body = now;
    r.collider->slot_.body = found;
    MarkRetest(ci);
    FileInGrid(ci);
    if (now < 0) return;
    auto& list = bodies_[static_cast<std::size_t>(now)].colliders;
    if (std::find(list.begin(), list.end(), ci) != list.end()) return;
    // In the order the colliders joined, so that pushes apply in a repeatable order.
    auto at = std::find_if(list.begin(), list.end(), [&](int other) {
        return colliders_[static_cast<std::size_t>(other)].serial > r.serial;
    });
    list.insert(at, ci);
}

void PhysicsSystem::ReattachBelow(GameObject& root) {
    for (Collider* c : root.GetComponentsInChildren<Collider>(true))
        if (c->slot_.system == this) AttachToBody(c->slot_.index);
}

// ---- shapes ---------------------------------------------------------------------------------

void PhysicsSystem::ReadShape(int i) {
    ColliderRecord& r = colliders_[static_cast<std::size_t>(i)];
    const Collider& c = *r.collider;
    // Computing it brings the transform's world pose up to date.
    const WorldShape shape = c.worldShape();
    const int layer = c.gameObject().layer();
    const Aabb box = shape.Bounds();
    const bool valid = Finite(box);
    // A pose written again unchanged (a body put back where it was) moves nothing.
    if (!(shape == r.shape) || valid != r.valid || c.isTrigger() != r.trigger || layer != r.layer)
        r.retest = true;
    // Also when set before (joining, or pushed by the solver).
    if (r.retest) retest_.push_back(i);
    r.shape = shape;
    r.box = box;
    r.version = c.transform().version();
    r.key = c.shapeKey();
    r.keyHasNaN = !(r.key == r.key);
    r.trigger = c.isTrigger();
    r.layer = layer;
    if (!valid && r.valid)
        Log::Line("collider on '" + c.gameObject().name +
                  "' has a shape that is not a number; it is left out");
    r.valid = valid;
}

void PhysicsSystem::FileInGrid(int i) {
    ColliderRecord& r = colliders_[static_cast<std::size_t>(i)];
    SpatialGrid& home = r.body >= 0 ? bodyGrid_ : staticGrid_;
    SpatialGrid& other = r.body >= 0 ? staticGrid_ : bodyGrid_;
    other.Remove(i);
    if (r.valid)
        home.Update(i, r.box);
    else
        home.Remove(i);
    if (r.valid && r.trigger)
        triggerGrid_.Update(i, r.box);
    else
        triggerGrid_.Remove(i);
    ++stats_.reread;
}

std::uint64_t PhysicsSystem::ChainOf(const Transform& t) {
    std::uint64_t chain = 0;
    for (Transform* p = t.parent(); p; p = p->parent())
        chain = chain * 1000003u + reinterpret_cast<std::uintptr_t>(p);
    return chain;
}

void PhysicsSystem::NoteChanged(int i) {
    ColliderRecord& r = colliders_[static_cast<std::size_t>(i)];
    if (r.queued) return;
    r.queued = true;
    changed_.push_back(i);
}

void PhysicsSystem::MarkMoved(int i) {
    ColliderRecord& r = colliders_[static_cast<std::size_t>(i)];
    if (r.moved) return;
    r.moved = true;
    moved_.push_back(i);
}

void PhysicsSystem::MarkRetest(int i) {
    colliders_[static_cast<std::size_t>(i)].retest = true;
    retest_.push_back(i);
}

void PhysicsSystem::InIndexOrder(std::vector<int>& list) {
    // In the order of the records, as a walk over all of them would meet them: grids, wakes
    // and pairs then come out as they always did.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void PhysicsSystem::SyncColliders() {
    // Only the colliders that were told of a change since the last step: a move of their
    // transform or a parent, or a write of their shape, trigger flag or layer. The rest are as
    // they were read.
    InIndexOrder(changed_);
    for (int index : changed_) {
        ColliderRecord& r = colliders_[static_cast<std::size_t>(index)];
        if (!r.collider || !r.queued) continue;  // left meanwhile (its slot maybe taken again)
        r.queued = false;
        ++stats_.lookedAt;
        const Collider& c = *r.collider;
        const GameObject& object = *r.object;
        if (c.isTrigger() != r.trigger || object.layer() != r.layer) {
            r.trigger = c.isTrigger();
            r.layer = object.layer();
            MarkRetest(index);
            FileInGrid(index);  // into or out of the triggers' grid
        }
        const Transform& t = *r.transform;
        const bool poseChanged = t.version() != r.version;
        if (!poseChanged && SameKey(c.shapeKey(), r)) continue;
        ReadShape(index);
        FileInGrid(index);
        MarkMoved(index);
        // A new parent may mean another rigid body.
        if (poseChanged && ChainOf(t) != r.chain) AttachToBody(index);
    }
    changed_.clear();
}

void PhysicsSystem::RereadBodyColliders(const BodyRecord& b) {
    for (int ci : b.colliders) {
        ReadShape(ci);
        FileInGrid(ci);
        // Told of the pose just written: read now, nothing left for the next step. (Nothing
        // else runs inside the step before its reports.)
        colliders_[static_cast<std::size_t>(ci)].queued = false;
    }
}

// ---- bodies ---------------------------------------------------------------------------------

void PhysicsSystem::WriteBodyPose(BodyRecord& r) {
    Transform& t = r.body->transform();
    if (t.position() != r.position) t.set_position(r.position);
    if (t.rotation() != r.rotation) t.set_rotation(r.rotation);
    (void)t.localToWorldMatrix();
    r.version = t.version();
}

bool PhysicsSystem::ShouldWake(const BodyRecord& r) const {
    const Rigidbody& b = *r.body;
    const auto& s = b.state_;
    return b.velocity != Vector3(0) || b.angularVelocity != Vector3(0) ||
           s.forceAcceleration != Vector3(0) || s.velocityChange != Vector3(0) ||
           s.torqueAcceleration != Vector3(0) || s.angularChange != Vector3(0) ||
           b.isKinematic != s.asleepKinematic || b.useGravity != s.asleepGravity ||
           b.constraints != s.asleepConstraints;
}

void PhysicsSystem::ApplyKinematicMove(BodyRecord& r) {
    auto& s = r.body->state_;
    s.forceAcceleration = s.velocityChange = s.torqueAcceleration = s.angularChange = Vector3(0);
    if (!s.hasMovePosition && !s.hasMoveRotation) return;
    if (s.hasMovePosition) r.position = s.movePosition;
    if (s.hasMoveRotation) r.rotation = s.moveRotation;
    s.hasMovePosition = s.hasMoveRotation = false;
    WriteBodyPose(r);
    RereadBodyColliders(r);
    for (int ci : r.colliders) MarkMoved(ci);
}

void PhysicsSystem::IntegrateBody(BodyRecord& r, float dt) {
    Rigidbody& b = *r.body;
    auto& s = b.state_;
    const Vector3 freeMove = FreePositionAxes(b.constraints);
    const Vector3 freeTurn = FreeRotationAxes(b.constraints);
    Vector3 v = b.velocity;
    if (b.useGravity) v += gravity * dt;
    v += s.forceAcceleration * dt + s.velocityChange;
    v *= 1.0f / (1.0f + std::max(b.drag, 0.0f) * dt);
    v *= freeMove;
    Vector3 w = b.angularVelocity + s.torqueAcceleration * dt + s.angularChange;
    w *= 1.0f / (1.0f + std::max(b.angularDrag, 0.0f) * dt);
    w *= freeTurn;
    s.forceAcceleration = s.velocityChange = s.torqueAcceleration = s.angularChange = Vector3(0);
    if (!Finite(v) || !Finite(w)) {
        Log::Line("Rigidbody on '" + b.gameObject().name +
                  "': its velocity was not a number and is reset");
        v = w = Vector3(0);
    }
    b.velocity = v;
    b.angularVelocity = w;
    r.stepStart = r.position;
    r.position += v * dt;
    const float turn = glm::length(w) * dt;
    if (turn > 0)
        r.rotation = glm::normalize(glm::angleAxis(turn, w / glm::length(w)) * r.rotation);
    if (s.hasMovePosition) r.position = s.movePosition;
    if (s.hasMoveRotation) r.rotation = s.moveRotation;
    s.hasMovePosition = s.hasMoveRotation = false;
    r.simulated = true;
    WriteBodyPose(r);
    RereadBodyColliders(r);
}

void PhysicsSystem::Integrate(float dt) {
    for (BodyRecord& r : bodies_) {
        if (!r.body) continue;
        r.simulated = r.pushed = false;
        Rigidbody& b = *r.body;
        Transform& t = b.transform();
        // Moved by someone else since the last step (a tween, a new parent): start from there.
        const bool teleported = t.version() != r.version;
        if (teleported) {
            r.position = t.position();
            r.rotation = t.rotation();
            r.version = t.version();
        }
        if (b.isKinematic) {
            ApplyKinematicMove(r);
            continue;
        }
        if (b.state_.sleeping) {
            if (!teleported && !ShouldWake(r) && !b.state_.hasMovePosition &&
                !b.state_.hasMoveRotation)
                continue;
            b.WakeUp();
        }
        IntegrateBody(r, dt);
    }
}

void PhysicsSystem::WakeAround(const Aabb& box, int exceptBody) {
    bodyGrid_.Query(box.Expanded(0.05f), [&](int j) {
        const ColliderRecord& o = colliders_[static_cast<std::size_t>(j)];
        if (o.body < 0 || o.body == exceptBody) return;
        Rigidbody& b = *bodies_[static_cast<std::size_t>(o.body)].body;
        if (b.state_.sleeping) b.WakeUp();
    });
}

void PhysicsSystem::WakeTouchedByMoves() {
    bool sleeping = false;
    for (const BodyRecord& b : bodies_) sleeping = sleeping || (b.body && b.body->IsSleeping());
    if (sleeping)
        for (const Aabb& box : vacated_) WakeAround(box, -1);
    vacated_.clear();
    InIndexOrder(moved_);
    for (int i : moved_) {
        ColliderRecord& r = colliders_[static_cast<std::size_t>(i)];
        if (!r.collider || !r.moved) continue;
        r.moved = false;
        if (r.valid && !r.trigger && sleeping) WakeAround(r.box, r.body);
    }
    moved_.clear();
}

void PhysicsSystem::UpdateSleep(float dt) {
    const int needed =
        std::max(1, static_cast<int>(std::lround(sleepAfterSeconds / std::max(dt, 1e-6f))));
    for (BodyRecord& r : bodies_) {
        if (!r.body || !r.simulated) continue;
        Rigidbody& b = *r.body;
        const bool resting = glm::length(r.position - r.stepStart) < kRestDistance &&
                             glm::length(b.velocity) < kRestSpeed &&
                             glm::length(b.angularVelocity) < kRestTurn;
        b.state_.restingSteps = resting ? b.state_.restingSteps + 1 : 0;
        if (b.state_.restingSteps < needed) continue;
        b.Sleep();
    }
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsSystem::PhysicsStep(float dt) {
    ++steps_;
    stats_ = Stats();
    SyncColliders();
    WakeTouchedByMoves();
    Integrate(dt);
    const auto layers = [this](int a, int b) { return LayersInteract(a, b); };
    stats_.contactPairs = solver_->Solve(colliders_, bodies_, bodyGrid_, staticGrid_, layers,
                                         solverIterations, friction);
    for (BodyRecord& r : bodies_)
        if (r.body && r.pushed) {
            WriteBodyPose(r);
            RereadBodyColliders(r);
        }
    UpdateSleep(dt);
    for (const BodyRecord& r : bodies_) {
        if (!r.body) continue;
        ++stats_.bodies;
        if (r.simulated) ++stats_.simulatedBodies;
    }
    stats_.colliders = static_cast<int>(colliders_.size() - freeColliders_.size());
    InIndexOrder(retest_);
    triggers_->Detect(colliders_, retest_, {bodyGrid_, staticGrid_, triggerGrid_}, layers,
                      layersChanged_, stats_.exactTests);
    retest_.clear();
    layersChanged_ = false;
    stats_.triggerPairs = triggers_->pairCount();
    triggers_->Deliver();
}

int PhysicsSystem::triggerPairCount() const { return triggers_->pairCount(); }

}  // namespace engine

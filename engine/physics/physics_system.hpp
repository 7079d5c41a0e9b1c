#pragma once
// PhysicsSystem: the scene's physics, made when the first collider or rigid body wakes. Each
// physics step it moves the dynamic bodies (gravity, drag, forces, constraints), pushes them
// out of the solid colliders they ran into, and then reports triggers:
//   - OnTriggerEnter on the first step two colliders overlap, OnTriggerStay on that step and
//     every step after while they do, OnTriggerExit on the first step they no longer do;
//   - only pairs in which one side is a trigger and at least one side belongs to a rigid body
//     (two static colliders never report), never two colliders of the same body;
//   - each report goes to every enabled behaviour on either collider's object and on its rigid
//     body's object (when that is a parent), with the other collider;
//   - a collider disabled, deactivated or destroyed reports OnTriggerExit at once, from its
//     OnDisable, to whatever is still enabled; a collider enabled or activated inside a trigger
//     reports OnTriggerEnter at the next step;
//   - per step: all exits, then all enters, then all stays, each in the order the pair's
//     colliders joined the simulation (the trigger's side is told first). A behaviour may
//     enable, disable or destroy anything inside a report; a report whose pair has ended
//     meanwhile is not delivered.
// Solid colliders should be thick enough that a falling body does not pass through one in a
// single step (a body moves velocity x 0.02 s per step).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/layer_mask.hpp"
#include "engine/core/math.hpp"
#include "engine/core/system.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_records.hpp"
#include "engine/physics/spatial_grid.hpp"

namespace engine {

class Scene;
class TriggerReports;
class ContactSolver;

class PhysicsSystem final : public SceneSystem {
  public:
    explicit PhysicsSystem(Scene& scene);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    int order() const override { return -100; }
    void PhysicsStep(float fixedDelta) override;

    Vector3 gravity{0, -9.81f, 0};
    // Passes of the contact solver per step: more settles tall piles faster.
    int solverIterations = 8;
    // Velocity lost along a surface per unit of velocity stopped against it.
    float friction = 0.6f;
    // A body that has barely moved for this long falls asleep.
    float sleepAfterSeconds = 0.5f;

    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    bool LayersInteract(int layerA, int layerB) const;

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                 RaycastHit& hit, QueryTriggers triggers);
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                    LayerMask mask, RaycastHit& hit, QueryTriggers triggers);
    std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                          float maxDistance, LayerMask mask, QueryTriggers triggers,
                                          bool fromInside = true);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, LayerMask mask,
                                         QueryTriggers triggers);

    // Colliders and bodies join while enabled and active.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);

    // What the last step did, for tests and the frame report.
    struct Stats {
        int colliders = 0;
        int bodies = 0;
        int simulatedBodies = 0;
        int contactPairs = 0;  // solid pairs the solver looked at
        int triggerPairs = 0;  // trigger pairs overlapping now
        int exactTests = 0;    // shape tests run by the trigger pass
        int reread = 0;        // colliders whose shape was read again (moved or changed)
        int lookedAt = 0;      // colliders looked at for a change (told of one since the last)
    };
    const Stats& stats() const { return stats_; }
    int triggerPairCount() const;

    // What a collider tells of itself: its transform or a parent moved, its authored shape was
    // written, its trigger flag or its object's layer changed. It is looked at in the next step.
    void NotePoseChanged(int index) { NoteChanged(index); }
    void NoteShapeChanged(int index) { NoteChanged(index); }
    void NoteKindChanged(int index) { NoteChanged(index); }

  private:
    using ColliderRecord = physics_detail::ColliderRecord;
    using BodyRecord = physics_detail::BodyRecord;
    static std::uint64_t ChainOf(const Transform& t);
    void NoteChanged(int index);
    void MarkMoved(int index);
    void MarkRetest(int index);
    static void InIndexOrder(std::vector<int>& list);
    void SyncColliders();
    void ReadShape(int index);
    void FileInGrid(int index);
    void AttachToBody(int colliderIndex);
    void ReattachBelow(GameObject& root);
    void Integrate(float dt);
    void IntegrateBody(BodyRecord& r, float dt);
    void ApplyKinematicMove(BodyRecord& r);
    bool ShouldWake(const BodyRecord& r) const;
    // Wakes the sleeping bodies near `box`, but not `exceptBody` (the one that moved).
    void WakeAround(const Aabb& box, int exceptBody);
    void WakeTouchedByMoves();
    void UpdateSleep(float dt);
    void WriteBodyPose(BodyRecord& r);
    void RereadBodyColliders(const BodyRecord& r);
    bool Accepts(const ColliderRecord& r, LayerMask mask, QueryTriggers triggers) const;

    Scene& scene_;
    std::vector<ColliderRecord> colliders_;
    std::vector<int> freeColliders_;
    std::vector<BodyRecord> bodies_;
    std::vector<int> freeBodies_;
    std::uint64_t nextSerial_ = 1;
    // Colliders of rigid bodies and static ones are filed apart: a static zone needs to look
    // only at the first, and what rests needs no refiling.
    SpatialGrid bodyGrid_;
    SpatialGrid staticGrid_;
    // The triggers of both kinds once more: what changed looks there for the zones it is in.
    SpatialGrid triggerGrid_;
    std::vector<Aabb> vacated_;  // boxes of colliders that left since the last step
    // Colliders told of a change (`queued`), moved (`moved`) or to be paired again (`retest`)
    // since the last step, each perhaps more than once; a flag off means its place is stale.
    std::vector<int> changed_;
    std::vector<int> moved_;
    std::vector<int> retest_;
    std::unique_ptr<TriggerReports> triggers_;
    std::unique_ptr<ContactSolver> solver_;
    std::uint32_t ignoreMatrix_[32] = {};
    bool layersChanged_ = false;  // since the last trigger pass: every pair is tested again
    Stats stats_;
    std::uint64_t steps_ = 0;
};

}  // namespace engine

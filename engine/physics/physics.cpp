/*
 * Answers ray, sphere cast and overlap queries from the collider records, and offers them as free
 * functions on the current scene's physics. A query first syncs the colliders, then lets the two
 * grids propose candidates by box, drops those the mask or trigger setting excludes, tests the
 * exact shape and sorts what is left. Raycast and SphereCast both take the front of
 * SphereCastAll's sorted list. The free functions that only read use Existing() and fall back to
 * an empty or default answer; those that change settings use Made().
 */
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

// Null without a collider, and also when the collider that was hit has no body attached.
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

// ---- queries on the system ------------------------------------------------------------------

namespace {

// Far enough for any cafe; keeps the swept box of an endless ray finite.
constexpr float kFarthest = 1.0e5f;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool PhysicsSystem::Accepts(const ColliderRecord& r, LayerMask mask, QueryTriggers triggers) const {
    if (!r.collider || !r.valid) return false;
    // Only Ignore leaves triggers out; with other settings they are reported like solid colliders.
    if (triggers == QueryTriggers::Ignore && r.trigger) return false;
    return mask.Contains(r.layer);
}

std::vector<RaycastHit> PhysicsSystem::SphereCastAll(Vector3 origin, float radius,
                                                     Vector3 direction, float maxDistance,
                                                     LayerMask mask, QueryTriggers triggers,
                                                     bool fromInside) {
    std::vector<RaycastHit> hits;
    const float len = glm::length(direction);
    // The comparisons are negated so that NaN fails them as well. An infinite maxDistance passes
    // and is cut to kFarthest below; a zero or infinite direction finds nothing.
    if (!(len > 1e-6f) || !std::isfinite(len) || !(maxDistance >= 0) || !std::isfinite(radius))
        return hits;
    // Unit length makes distances world units: direction (0, 0, 5) with maxDistance 10 reaches 10,
    // not 50.
    const Vector3 d = direction / len;
    const float reach = std::min(maxDistance, kFarthest);
    radius = std::max(radius, 0.0f);
    // Must come before the records and grids are read: moves and setters only leave a note with
    // the system, and a query made right after them should see the result.
    SyncColliders();
    const Aabb start{origin - Vector3(radius), origin + Vector3(radius)};
    std::vector<std::pair<std::uint64_t, RaycastHit>> found;
    auto visit = [&](int j) {
        const ColliderRecord& r = colliders_[static_cast<std::size_t>(j)];
        if (!Accepts(r, mask, triggers)) return;
        // Raycast asks for this, so a ray that starts within a collider passes out of it without a
        // hit.
        if (!fromInside && r.shape.Contains(origin)) return;
        SweepHit s;
        if (!SphereSweep(r.shape, origin, radius, d, reach, s)) return;
        RaycastHit h;
        h.collider = r.collider;
        h.point = s.point;
        h.normal = s.normal;
        h.distance = s.distance;
        // The serial travels with the hit only to settle ties in the sort.
        found.emplace_back(r.serial, h);
    };
    // A box around the whole path, only to find candidates: from the origin with radius 0.5 along
    // X for 10, it spans X from -0.5 to 10.5. SphereSweep decides whether something is really hit.
    const Aabb swept = start.Swept(d * reach);
    bodyGrid_.Query(swept, visit);
    staticGrid_.Query(swept, visit);
    // Nearest first. Equal distances go by serial, so the answer does not depend on the order in
    // which the grids visit colliders.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        return x.second.distance != y.second.distance ? x.second.distance < y.second.distance
                                                      : x.first < y.first;
    });
    hits.reserve(found.size());
    for (auto& f : found) hits.push_back(f.second);
    return hits;
}

bool PhysicsSystem::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                               LayerMask mask, RaycastHit& hit, QueryTriggers triggers) {
    std::vector<RaycastHit> all =
        SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
    // On a miss `hit` keeps whatever the caller had in it.
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                            RaycastHit& hit, QueryTriggers triggers) {
    // A ray is a sphere cast with radius 0, so both share the same filters and order.
    std::vector<RaycastHit> all =
        SphereCastAll(origin, 0, direction, maxDistance, mask, triggers, false);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(Vector3 center, float radius, LayerMask mask,
                                                    QueryTriggers triggers) {
    std::vector<Collider*> out;
    // A centre or radius that is not finite finds nothing, while a negative radius is treated as
    // 0.
    if (!Finite(center) || !std::isfinite(radius)) return out;
    SyncColliders();
    const WorldShape sphere = WorldShape::Sphere(center, std::max(radius, 0.0f));
    std::vector<std::pair<std::uint64_t, Collider*>> found;
    auto visit = [&](int j) {
        const ColliderRecord& r = colliders_[static_cast<std::size_t>(j)];
        if (!Accepts(r, mask, triggers)) return;
        // Touching counts here, unlike between colliders.
        const Vector3 p = r.shape.ClosestPoint(center);
        // Measured to the nearest point of the shape, not to its centre: a wall whose face is
        // exactly 1 away is found with radius 1.
        if (glm::length(p - center) <= sphere.radius) found.emplace_back(r.serial, r.collider);
    };
    bodyGrid_.Query(sphere.Bounds(), visit);
    staticGrid_.Query(sphere.Bounds(), visit);
    // Pairs compare by serial first, so the result follows the serials and not the distance from
    // the centre.
    std::sort(found.begin(), found.end());
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// ---- the current scene's physics -----------------------------------------------------------

namespace {

// Never creates the system: null when no engine is current or its scene has no physics yet.
PhysicsSystem* Existing() {
    Engine* e = Engine::TryCurrent();
    return e ? e->scene().FindSystem<PhysicsSystem>() : nullptr;
}

// Creates the system if the scene lacks one, so that a setting made early has somewhere to stay.
// Null only without a current engine.
PhysicsSystem* Made() {
    Engine* e = Engine::TryCurrent();
    return e ? &e->scene().System<PhysicsSystem>() : nullptr;
}

}  // namespace

namespace Physics {

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
             QueryTriggers triggers) {
    PhysicsSystem* s = Existing();
    // Without physics this is a plain miss and `hit` is not written.
    return s && s->Raycast(origin, direction, maxDistance, mask, hit, triggers);
}

bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit,
             QueryTriggers triggers) {
    return Raycast(ray.origin, ray.direction, maxDistance, mask, hit, triggers);
}

bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, LayerMask mask,
                RaycastHit& hit, QueryTriggers triggers) {
    PhysicsSystem* s = Existing();
    return s && s->SphereCast(origin, radius, direction, maxDistance, mask, hit, triggers);
}

std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                      float maxDistance, LayerMask mask, QueryTriggers triggers) {
    PhysicsSystem* s = Existing();
    return s ? s->SphereCastAll(origin, radius, direction, maxDistance, mask, triggers)
             : std::vector<RaycastHit>{};
}

std::vector<Collider*> OverlapSphere(Vector3 center, float radius, LayerMask mask,
                                     QueryTriggers triggers) {
    PhysicsSystem* s = Existing();
    return s ? s->OverlapSphere(center, radius, mask, triggers) : std::vector<Collider*>{};
}

bool CheckSphere(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    // Builds and sorts the full list just to see whether it is empty, so it costs as much as
    // OverlapSphere.
    return !OverlapSphere(center, radius, mask, triggers).empty();
}

Vector3 gravity() {
    PhysicsSystem* s = Existing();
    // Lets callers read a usable gravity before the scene has physics, without creating it.
    return s ? s->gravity : Vector3(0, -9.81f, 0);
}

void set_gravity(Vector3 g) {
    // Dropped silently when no engine is current.
    if (PhysicsSystem* s = Made()) s->gravity = g;
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsSystem* s = Made()) s->IgnoreLayerCollision(a, b, ignore);
}

bool GetIgnoreLayerCollision(int a, int b) {
    PhysicsSystem* s = Existing();
    // Without physics no pair of layers counts as ignored.
    return s && s->GetIgnoreLayerCollision(a, b);
}

}  // namespace Physics
}  // namespace engine

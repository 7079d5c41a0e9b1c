#pragma once
// Physics queries for behaviours, on the current scene: rays and sphere casts (the resource
// magnet sweeps a sphere upward against a layer mask), overlap tests, and the gravity.
//
//   RaycastHit hit;
//   if (Physics::SphereCast(p, 6, vec::up, 12, pickable, hit)) TryGrabNew(hit.gameObject());
#include <limits>
#include <vector>

#include "engine/core/layer_mask.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0, 0, 0};   // where the ray or sphere touches the collider
    Vector3 normal{0, 1, 0};  // the collider's surface normal there
    float distance = 0;       // how far the ray or the sphere's centre went
    Rigidbody* rigidbody() const;
    GameObject* gameObject() const;
    Transform* transform() const;
};

// Whether queries see trigger colliders (by default they do).
enum class QueryTriggers { Collide, Ignore };

namespace Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr LayerMask kAllLayers{-1};

// The nearest collider on a layer of `mask` that the ray meets within `maxDistance`. Colliders
// the ray starts inside are not hit.
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
             QueryTriggers triggers = QueryTriggers::Collide);
bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit,
             QueryTriggers triggers = QueryTriggers::Collide);
// The nearest collider that a sphere of `radius` moving from `origin` along `direction`
// touches within `maxDistance`. A collider the sphere already touches at the origin is hit at
// distance 0.
bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, LayerMask mask,
                RaycastHit& hit, QueryTriggers triggers = QueryTriggers::Collide);
// Every collider the moving sphere touches, nearest first.
std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                      float maxDistance, LayerMask mask,
                                      QueryTriggers triggers = QueryTriggers::Collide);
// Colliders overlapping the sphere, in the order they joined the simulation.
std::vector<Collider*> OverlapSphere(Vector3 center, float radius, LayerMask mask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);
bool CheckSphere(Vector3 center, float radius, LayerMask mask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);

Vector3 gravity();
void set_gravity(Vector3 g);
// Pairs of layers that neither collide nor report triggers.
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);

}  // namespace Physics
}  // namespace engine

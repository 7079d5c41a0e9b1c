/*
 * Pulls nearby resources toward this object and removes them on contact. CastLoop looks for bodies
 * every few frames and TryGrabNew starts one Magnet routine for each new one. The `magneted` list
 * ties the steps together: it stops a body from being grabbed twice, and OnTriggerStay ignores
 * bodies that are not on it.
 */
#include "game/economy/resource_picker.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/progression/settings.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr int kFramesPerCast = 5;
constexpr float kCastRadius = 6.0f;
constexpr float kCastDistance = 12.0f;
constexpr float kPullDelay = 1.0f;
constexpr float kPullStart = 14.0f;
constexpr float kPullGrowth = 0.04f;
constexpr int kPlayerLayer = 3;
constexpr int kMovedLayer = 11;
constexpr int kCashierLayer = 14;
constexpr int kKeptLayer = 15;

// A light pulse, given by the settings only while the player has haptics on.
void VibrateLight() { Settings::Pulse(0); }
}  // namespace

void ResourcePicker::Start() {
    magneted.clear();
    StartRoutine(CastLoop());
}

Routine ResourcePicker::CastLoop() {
    for (;;) {
        for (int i = 0; i < kFramesPerCast; ++i) co_await Wait::NextFrame();
        MagnetCast();
    }
}

void ResourcePicker::MagnetCast() {
    // The sphere is swept upward from this object, so with radius 6 and distance 12 the reach
    // extends to 18 above it.
    const auto hits = Physics::SphereCastAll(transform().position(), kCastRadius, vec::up,
                                             kCastDistance, pickable);
    // Grabbing only starts routines, so the hits stay valid while they are offered.
    for (const RaycastHit& hit : hits) TryGrabNew(hit.gameObject());
}

bool ResourcePicker::IsMagneted(const Rigidbody* body) const {
    return body && std::any_of(magneted.begin(), magneted.end(),
                               [body](const Ref<Rigidbody>& r) { return r.get() == body; });
}

void ResourcePicker::TryGrabNew(GameObject* obj) {
    if (!obj || obj->layer() == kKeptLayer) return;
    Rigidbody* body = obj->GetComponentInParent<Rigidbody>(true);
    if (!body || IsMagneted(body)) return;
    // Destroyed bodies read as empty and can never come back: dropping them changes nothing.
    magneted.erase(std::remove_if(magneted.begin(), magneted.end(),
                                  [](const Ref<Rigidbody>& r) { return !r; }),
                   magneted.end());
    StartRoutine(Magnet(body));
}

Routine ResourcePicker::Magnet(Ref<Rigidbody> body) {
    // Listed before the delay, so casts made during that second already find the body taken.
    magneted.push_back(body);
    co_await Wait::Seconds(kPullDelay);
    float pull = kPullStart;
    while (body) {
        // Speed is proportional to distance: at 2 units away the first pull gives 28 units per
        // second, easing off as the body closes in. The factor grows by 0.04 a physics step,
        // reaching 18 after 100 steps.
        body->velocity = pull * (transform().position() - body->position());
        pull += kPullGrowth;
        co_await Wait::FixedStep();
    }
}

void ResourcePicker::OnTriggerStay(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    if (!IsMagneted(body)) return;
    GameObject& res = body->gameObject();
    const int layer = res.layer();
    // Layers 7 and 17 pulse only for a picker on the player's layer; 14 and 15 pulse for any
    // picker.
    if (layer == 7 || layer == 17) {
        if (gameObject().layer() == kPlayerLayer) VibrateLight();
    } else if (layer == kCashierLayer || layer == kKeptLayer) {
        VibrateLight();
    }
    // The checks use the saved `layer`, as the body itself is on layer 11 from here on.
    res.set_layer(kMovedLayer);
    if (layer == kKeptLayer) return;
    res.SetActive(false);
    // Already hidden, the body lingers until this delayed destroy; its Magnet loop ends once the
    // reference reads empty.
    engine::Destroy(res, static_cast<float>(Random::Get().Int(1, 6)));
}

CAFE_REGISTER(ResourcePicker) {
    type.Base<Behaviour>()
        .Field("pickable", &ResourcePicker::pickable)
        .Field("magneted", &ResourcePicker::magneted)
        .Method("MagnetCast", &ResourcePicker::MagnetCast)
        .Method("TryGrabNew", &ResourcePicker::TryGrabNew);
}

}  // namespace cafe

/*
 * Start opens the entrance through SetAvaliable. From then on the stay callbacks add up the time
 * the player's colliders spend inside, and an exit clears it. When the sum reaches the limit and
 * SceneFlow::IsCafe accepts tarScene, the load is requested, and entering_ stops further counting.
 */
#include "game/services/map_cafe.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/collider.hpp"
#include "game/services/scene_flow.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr int kPlayerLayer = 3;
}

void MapCafe::Start() {
    // The flag ends up true whatever the scene authored, and the collider is switched off and on
    // again.
    SetAvaliable(false);
    SetAvaliable(true);
}

void MapCafe::SetAvaliable(bool state) {
    if (cafeCollider) cafeCollider->set_enabled(state);
    isAvaliable = state;
    if (!state) return;
    // Even indices turn to 90 degrees about y and odd ones to -90, so neighbouring entries swing
    // opposite ways.
    for (std::size_t i = 0; i < doors.size(); ++i)
        if (doors[i]) doors[i]->set_localEulerAngles({0, i % 2 == 0 ? 90.0f : -90.0f, 0});
    if (fx) fx->Play();
}

bool MapCafe::IsPlayer(const Collider& collider) {
    const GameObject& o = collider.gameObject();
    // Only the direct parent is looked at, so a collider two levels below the layer 3 object does
    // not count.
    const Transform* parent = o.transform().parent();
    return o.layer() == kPlayerLayer || (parent && parent->gameObject().layer() == kPlayerLayer);
}

void MapCafe::OnTriggerStay(Collider& other) {
    if (!isAvaliable || entering_ || !IsPlayer(other)) return;
    // Each collider of the player in the entrance reports its stay: the time counts once a step.
    Engine& engine = Engine::Current();
    if (engine.clock().fixedStepCount == countedStep_) return;
    // Two player colliders in a 0.02 s step would otherwise add 0.04 s.
    countedStep_ = engine.clock().fixedStepCount;
    toTeleportTimer += Time::deltaTime();
    if (toTeleportTimer < _toTeleportTimer) return;
    if (!SceneFlow::IsCafe(engine, tarScene)) {
        Log::Info("MapCafe '{}': scene {} is no cafe of this build", gameObject().name, tarScene);
        return;
    }
    entering_ = true;
    engine.LoadScene(tarScene);
}

void MapCafe::OnTriggerExit(Collider& other) {
    if (IsPlayer(other)) toTeleportTimer = 0;
}

CAFE_REGISTER(MapCafe) {
    type.Base<Behaviour>()
        .Field("fx", &MapCafe::fx)
        .Field("doors", &MapCafe::doors)
        .Field("isAvaliable", &MapCafe::isAvaliable)
        .Field("cafeCollider", &MapCafe::cafeCollider)
        .Field("_toTeleportTimer", &MapCafe::_toTeleportTimer)
        .Field("toTeleportTimer", &MapCafe::toTeleportTimer)
        .Field("tarScene", &MapCafe::tarScene)
        .Method("SetAvaliable", &MapCafe::SetAvaliable);
}

}  // namespace cafe

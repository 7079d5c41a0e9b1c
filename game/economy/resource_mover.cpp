/*
 * Steers a coin or wood particle stream at a target, and throws out copies of a resource for the
 * picker on the same object to collect. StartFlow and StopFlow share the `flow` flag, which also
 * ends the FaceTarget routine. DropRes gives each copy its own KeepAside routine, which hands the
 * copy to the picker after a short flight.
 */
#include "game/economy/resource_mover.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/economy/resource_picker.hpp"
#include "game/progression/settings.hpp"

namespace cafe {

using namespace engine;

ResourceMover* ResourceMover::PlayerMover = nullptr;

namespace {
constexpr int kPlayerLayer = 3;
constexpr int kMovedLayer = 11;
constexpr int kCopiesPerDrop = 9;
constexpr float kDropHeight = 1.0f;
constexpr float kDropForce = 200.0f;
constexpr int kDropSpread = 10;
constexpr float kAsideSeconds = 0.4f;

ParticleEffect* EffectOf(const Ref<GameObject>& part) {
    return part ? part->GetComponentInChildren<ParticleEffect>(true) : nullptr;
}
}  // namespace

void ResourceMover::Awake() {
    if (gameObject().layer() == kPlayerLayer) PlayerMover = this;
}

void ResourceMover::OnDestroy() {
    if (PlayerMover == this) PlayerMover = nullptr;
}

void ResourceMover::StartFlow(Vector3 target, bool isCoins, bool /*isFromPlayer*/) {
    flow = true;
    Ref<GameObject> part = isCoins ? coinResPart : woodResPart;
    if (ParticleEffect* effect = EffectOf(part)) effect->Play();
    if (part) StartRoutine(FaceTarget(part, target));
}

Routine ResourceMover::FaceTarget(Ref<GameObject> part, Vector3 target) {
    while (flow && part) {
        Transform& t = part->transform();
        // The target's height is replaced by the part's own, so the stream turns sideways but
        // never tilts up or down.
        t.LookAt({target.x, t.position().y, target.z});
        co_await Wait::FixedStep();
    }
}

void ResourceMover::StopFlow() {
    flow = false;
    // Which stream was started is not remembered, so both are stopped.
    if (ParticleEffect* coins = EffectOf(coinResPart)) coins->Stop();
    if (ParticleEffect* wood = EffectOf(woodResPart)) wood->Stop();
}

void ResourceMover::DropRes(int sumValue, GameObject& res) {
    Settings::Pulse(2);
    // The sum decides only whether there is a tenth copy: 18 gives 9 copies, 20 leaves a remainder
    // of 2 and gives 10.
    const int copies = kCopiesPerDrop + (sumValue % kCopiesPerDrop > 0 ? 1 : 0);
    const Vector3 at = transform().position() + Vector3{0, kDropHeight, 0};
    for (int i = 0; i < copies; ++i) {
        GameObject& copy = Instantiate(res, at, res.transform().rotation());
        // Read before the change to layer 11, because KeepAside has to put this layer back.
        const int layer = copy.layer();
        copy.set_layer(kMovedLayer);
        if (auto* body = copy.GetComponent<Rigidbody>()) {
            const float x = static_cast<float>(Random::Get().Int(-kDropSpread, kDropSpread));
            const float z = static_cast<float>(Random::Get().Int(-kDropSpread, kDropSpread));
            // The fixed upward 1 keeps the vector from being zero and every throw rising: x = z =
            // 0 goes straight up, x = 10 goes almost flat.
            body->AddForce(Normalized({x, 1, z}) * kDropForce);
        }
        StartRoutine(KeepAside(&copy, layer));
    }
    if (auto* picker = GetComponent<ResourcePicker>()) picker->MagnetCast();
}

Routine ResourceMover::KeepAside(Ref<GameObject> copy, int layer) {
    co_await Wait::Seconds(kAsideSeconds);
    if (!copy) co_return;
    // The layer comes back before the offer, since TryGrabNew and the later pickup both decide by
    // it.
    copy->set_layer(layer);
    if (auto* picker = GetComponent<ResourcePicker>()) picker->TryGrabNew(copy.get());
}

CAFE_REGISTER(ResourceMover) {
    type.Base<Behaviour>()
        .Field("coinResPart", &ResourceMover::coinResPart)
        .Field("woodResPart", &ResourceMover::woodResPart)
        .Field("flow", &ResourceMover::flow)
        .Method("StopFlow", &ResourceMover::StopFlow);
}

}  // namespace cafe

/*
 * Sends cash packs one after another from a source to a target, drawn from a pool that Start fills
 * once. StartFlow sets `flowing` and starts the Flow routine, which launches a pack, waits and
 * repeats. The stream ends when StopFlow has cleared the flag or when the source or target no
 * longer exists.
 */
#include "game/economy/money_flow.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/cues.hpp"
#include "game/core/tweens.hpp"

namespace cafe {

using namespace engine;

MoneyFlow* MoneyFlow::Instance = nullptr;

void MoneyFlow::Awake() { Instance = this; }

void MoneyFlow::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void MoneyFlow::Start() {
    auto* capsule = GetComponentInChildren<CapsuleCollider>();
    selfCenter = capsule ? &capsule->transform() : &transform();

    GameObject& holderObject = gameObject().scene()->Create("moneyHolder");
    holder = &holderObject.transform();
    if (!packTemplate) {
        if (packsQueueSize > 0)
            Log::Line("MoneyFlow on '" + name() + "': no packTemplate, no packs fly");
        return;
    }
    for (int i = 0; i < packsQueueSize; ++i) {
        GameObject& pack = Instantiate(*packTemplate, &holderObject.transform());
        pack.SetActive(false);
        moneyPack.emplace_back(&pack);
    }
}

void MoneyFlow::StartFlow(Transform& to, Transform& from) {
    flowing = true;
    StartRoutine(Flow(&to, &from));
}

void MoneyFlow::StartFlow(Transform& to) {
    // Covers a call made before Start has looked for the capsule: packs then leave from this
    // object's own position.
    if (!selfCenter) selfCenter = &transform();
    StartFlow(to, *selfCenter);
}

void MoneyFlow::StartFlowTo(GameObject* to) {
    if (to) StartFlow(to->transform());
}

void MoneyFlow::StopFlow() { flowing = false; }

Routine MoneyFlow::Flow(Ref<Transform> to, Ref<Transform> from) {
    while (flowing) {
        if (!to || !from) co_return;
        // A pack destroyed by someone else simply leaves the pool.
        while (!moneyPack.empty() && !moneyPack.front()) moneyPack.pop_front();
        if (!moneyPack.empty()) {
            Ref<GameObject> pack = moneyPack.front();
            moneyPack.pop_front();
            pack->SetActive(true);
            pack->transform().SetPositionAndRotation(from->position(), from->rotation());
            // With no Tweens, or a 0 from DropGlobal, the pack is hidden again at once instead of
            // standing at the source.
            if (!Tweens::Instance ||
                Tweens::Instance->DropGlobal(to->position(), *pack, packFlowDuration) == 0)
                pack->SetActive(false);
            // Going to the back gives a pack time to land: with the defaults, 10 packs at 0.2 s
            // come round after 2 s, and a hop takes 0.4 s.
            moneyPack.push_back(pack);
            Cues::Raise(Cue::PurchaseTick);
        }
        // The wait is outside the pool check, so an empty pool still yields each round instead of
        // spinning in one frame.
        co_await Wait::Seconds(waitTime);
    }
}

CAFE_REGISTER(MoneyFlow) {
    type.Base<Behaviour>()
        .Field("packTemplate", &MoneyFlow::packTemplate)
        .Field("waitTime", &MoneyFlow::waitTime)
        .Field("packFlowDuration", &MoneyFlow::packFlowDuration)
        .Field("packsQueueSize", &MoneyFlow::packsQueueSize)
        .Field("holder", &MoneyFlow::holder)
        .Field("selfCenter", &MoneyFlow::selfCenter)
        .Field("flowing", &MoneyFlow::flowing)
        .Property<int>("pooledPacks", [](MoneyFlow& f) { return f.pooledPacks(); })
        .Method("StartFlow", &MoneyFlow::StartFlowTo)
        .Method("StopFlow", &MoneyFlow::StopFlow);
}

}  // namespace cafe

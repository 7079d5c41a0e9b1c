#pragma once
// MoneyFlow: the stream of cash packs that flies from the player into a building while the
// player pays for it. Sits on the player object (other parts reach the player through its
// Instance). The packs come from a small pool under "moneyHolder" and are used in turn.
#include <deque>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace cafe {

class MoneyFlow : public engine::Behaviour {
  public:
    static MoneyFlow* Instance;

    engine::Ref<engine::GameObject> packTemplate;  // the flying pack
    float waitTime = 0.2f;                         // seconds between two packs
    float packFlowDuration = 0.2f;  // handed to the drop effect (the hop takes twice this)
    int packsQueueSize = 10;        // pooled packs
    std::deque<engine::Ref<engine::GameObject>> moneyPack;  // the pool, used in turn
    engine::Ref<engine::Transform> holder;                  // "moneyHolder", parent of the pool
    engine::Ref<engine::Transform> selfCenter;  // the player's capsule: where packs leave from
    bool flowing = false;                       // the stream runs

    void Awake() override;
    // Finds the player's centre and fills the pool.
    void Start() override;
    void OnDestroy() override;

    void StartFlow(engine::Transform& to, engine::Transform& from);
    void StartFlow(engine::Transform& to);  // from selfCenter
    // For content and scripts: a stream toward that object from selfCenter.
    void StartFlowTo(engine::GameObject* to);
    // The stream ends at its next pack.
    void StopFlow();
    // One pack now and one every waitTime while `flowing` is set.
    engine::Routine Flow(engine::Ref<engine::Transform> to, engine::Ref<engine::Transform> from);

    int pooledPacks() const { return static_cast<int>(moneyPack.size()); }
};

}  // namespace cafe

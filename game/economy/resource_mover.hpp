#pragma once
// ResourceMover: the resource spray of a collector. It turns a coin or wood particle stream
// toward a target while a flow runs, and bursts a handful of resource copies out of itself
// that the collector's magnet then pulls back in.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace cafe {

class ResourceMover : public engine::Behaviour {
  public:
    // The mover whose object is on the player's layer (3).
    static ResourceMover* PlayerMover;

    engine::Ref<engine::GameObject> coinResPart;  // particle object of the coin stream
    engine::Ref<engine::GameObject> woodResPart;  // particle object of the wood stream
    bool flow = false;

    void Awake() override;
    void OnDestroy() override;

    // Plays the coin (isCoins) or wood stream and keeps it facing `target` at its own height
    // every physics step while `flow` is set.
    void StartFlow(engine::Vector3 target, bool isCoins, bool isFromPlayer);
    void StopFlow();
    // Bursts 9 copies of `res` (one more when sumValue mod 9 > 0) out of the mover; each flies
    // on layer 11 for 0.4 s and is then offered to the magnet.
    void DropRes(int sumValue, engine::GameObject& res);

    engine::Routine FaceTarget(engine::Ref<engine::GameObject> part, engine::Vector3 target);
    // Keeps a dropped copy on layer 11 for 0.4 s, then restores `layer` and offers it to the
    // magnet.
    engine::Routine KeepAside(engine::Ref<engine::GameObject> copy, int layer);
};

}  // namespace cafe

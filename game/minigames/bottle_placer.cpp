#include "game/minigames/bottle_placer.hpp"

#include "engine/core/registry.hpp"

namespace cafe {

engine::GameObject* BottlePlacer::GetBottle() {
    // The bottle game stocks the stand and fills this in; until then it never has a bottle.
    return nullptr;
}

void BottlePlacer::Start() {
    MiniGame::Start();
    if (playerTarget) SetMiniGameTrigger(playerTarget.get());
}

CAFE_REGISTER(BottlePlacer) {
    type.Base<MiniGame>()
        .Field("playerTarget", &BottlePlacer::playerTarget)
        .Method("GetBottle", &BottlePlacer::GetBottle);
}

}  // namespace cafe

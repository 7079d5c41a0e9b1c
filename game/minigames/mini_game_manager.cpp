/*
 * One waiting routine at a time paces the offers. It raises inProgress when it begins and lowers
 * it once a zone is lit or the list is empty; both forms of SetAccess do nothing while the flag is
 * up. After an offer the chain stops, and it takes another SetAccess call to begin the next
 * interval.
 */
#include "game/minigames/mini_game_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "game/minigames/mini_game.hpp"

namespace cafe {

using namespace engine;

MiniGameManager* MiniGameManager::Instance = nullptr;

void MiniGameManager::Awake() { Instance = this; }

void MiniGameManager::Start() { SetAccess(); }

void MiniGameManager::OnDestroy() {
    // A newer manager may have taken the slot in its own Awake, and that one must not be cleared.
    if (Instance == this) Instance = nullptr;
}

void MiniGameManager::SetAccess() {
    if (!inProgress) StartRoutine(WaitForMiniGame());
}

void MiniGameManager::SetAccess(MiniGame* game) {
    if (!inProgress && Lists(game)) StartRoutine(WaitForMiniGame());
}

bool MiniGameManager::Lists(const MiniGame* game) const {
    if (!game) return false;
    for (const Ref<MiniGame>& listed : miniGames)
        if (listed.get() == game) return true;
    return false;
}

bool MiniGameManager::ZoneShown(const MiniGame* game) {
    return game && game->interactionZone && game->interactionZone->activeSelf();
}

Routine MiniGameManager::WaitForMiniGame() {
    inProgress = true;
    // The field is in minutes: the default 1.5 waits 90 seconds.
    co_await Wait::Seconds(waitForMinigame * 60.0f);
    const int count = static_cast<int>(miniGames.size());
    if (count == 0) {
        // Nothing to offer: the manager rests until a scene lists games.
        Log::Line("MiniGameManager: no mini-games listed");
        inProgress = false;
        co_return;
    }
    // An offer leaves iterator one past the game it lit. With three games, offering index 2 leaves
    // 3, which wraps to 0 here.
    if (iterator < 0 || iterator >= count) iterator = 0;
    if (!ZoneShown(miniGames[iterator].get())) {
        for (int k = iterator; k < count; ++k) {
            MiniGame* game = miniGames[k].get();
            if (!game || !game->gameObject().activeInHierarchy()) continue;
            if (!game->interactionZone) {
                // An offer no one can see would hold back every other game for good.
                Log::Info("MiniGameManager: '{}' has no interaction zone to show; it is skipped",
                          game->name());
                continue;
            }
            game->SetInteractionZone(true);
            inProgress = false;
            iterator = k + 1;
            co_return;
        }
        // Games before the old iterator were not tried in this pass; they get their turn after one
        // more full interval.
        iterator = 0;
    }
    // inProgress is still up, so SetAccess would refuse; the routine restarts itself directly.
    StartRoutine(WaitForMiniGame());
}

CAFE_REGISTER(MiniGameManager) {
    type.Base<Behaviour>()
        .Field("miniGames", &MiniGameManager::miniGames)
        .Field("inProgress", &MiniGameManager::inProgress)
        .Field("waitForMinigame", &MiniGameManager::waitForMinigame)
        .Field("iterator", &MiniGameManager::iterator)
        .Method("SetAccess", static_cast<void (MiniGameManager::*)()>(&MiniGameManager::SetAccess));
}

}  // namespace cafe

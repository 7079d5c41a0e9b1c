#pragma once
// MiniGameManager: offers the listed mini-games one at a time. Every interval it lights up the
// interaction zone of the next listed game whose station is in the cafe (list order, wrapping
// round; a game with no zone to show is skipped), then waits until some listed game has been
// played before the next interval starts.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace cafe {

class MiniGame;

class MiniGameManager : public engine::Behaviour {
  public:
    static MiniGameManager* Instance;

    std::vector<engine::Ref<MiniGame>> miniGames;  // offered in this order
    bool inProgress = false;                       // a waiting routine runs
    float waitForMinigame = 1.5f;                  // minutes between offers
    int iterator = 0;                              // index of the next game to consider

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Starts a wait for the next offer unless one runs.
    void SetAccess();
    // The same, only for a listed game (a game calls it when it ends).
    void SetAccess(MiniGame* game);
    engine::Routine WaitForMiniGame();

  private:
    bool Lists(const MiniGame* game) const;
    static bool ZoneShown(const MiniGame* game);
};

}  // namespace cafe

#pragma once
// PastaHall: the second hall, bought like any building from the purchase spot in front of its
// locked double door. Buying it breaks the lock off the door (the lock opens over a few frames,
// is pushed up and falls away), clears the closed-door barrier from the doorway and lets the
// door's leaves swing, and shows the hall's worker panels. A hall bought before is restored at
// start-up at once and without a word: the lock is gone within 0.2 s.
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/stations/building.hpp"

namespace engine {
class BoxCollider;
}  // namespace engine

namespace cafe {

class PastaHall : public Building {
  public:
    // Raised when the hall is bought (not when a bought hall is restored).
    static engine::Notification doorTo2HallAction;

    static constexpr int kLockFrames = 26;             // frames of the lock opening
    static constexpr float kLockWeightStep = 4.0f;     // blend-shape weight added per frame
    static constexpr float kLockPush = 300.0f;         // the upward push that throws it off
    static constexpr float kLockLifetime = 2.0f;       // seconds it falls before it goes
    static constexpr float kQuietLockLifetime = 0.2f;  // a restored hall's lock

    bool popUp = true;  // false: bought before this start; the quiet restore
    // The lock on the door: its first blend shape opens it, its rigid body lets it fall.
    engine::Ref<engine::GameObject> lockDoor;
    // The doorway's trigger (with the door's leaves on it); its first child is the closed-door
    // barrier. Off until the hall is bought.
    engine::Ref<engine::BoxCollider> door;

    void Awake() override;
    // The object argument is not used: the hall opens its door instead of popping up.
    engine::Routine PupUpEffect(engine::Ref<engine::GameObject> obj) override;
    // Opens the lock over 26 frames, throws it off and opens the doorway.
    engine::Routine HallLockRoutine();

  private:
    void OpenDoorway();
    void ShowWorkerPanels();
};

}  // namespace cafe

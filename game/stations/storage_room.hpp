#pragma once
// StorageRoom: the room with the infinite shelves, bought like any building. Its main object
// springs open sideways (by its X scale) instead of up, its lock swings open and drops away,
// and the simplified scenery shown until then is hidden.
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/stations/building.hpp"

namespace cafe {

class StorageRoom : public Building {
  public:
    engine::Ref<engine::GameObject> fakeEnv;  // simplified scenery, shown until the room pops up
    // The lock: its first blend shape opens it; its rigid body lets it drop away.
    engine::Ref<engine::GameObject> lockDoor;

    engine::Routine PupUpEffect(engine::Ref<engine::GameObject> obj) override;
    // Opens the lock over 26 frames, then frees it, pushes it up and destroys it 2 s later.
    engine::Routine LockRoutine();
};

}  // namespace cafe

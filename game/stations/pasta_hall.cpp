/*
 * Opens the hall's locked doorway, either with a show or quietly. Awake turns the doorway trigger
 * off and reads from the saved state whether the hall was bought; PupUpEffect uses that flag to
 * open the door at once or to start HallLockRoutine, which opens the doorway after the lock has
 * been thrown off. Both ways show the worker panels.
 */
#include "game/stations/pasta_hall.hpp"

#include "engine/anim/skinned_shape.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

Notification PastaHall::doorTo2HallAction;

void PastaHall::Awake() {
    if (door) door->set_enabled(false);
    Building::Awake();
    const std::string idKey = SavedKeys::Building(buildingId);
    // Just the value 1 counts as bought; a missing key or another value leaves popUp as it was.
    if (Prefs::HasKey(idKey) && Prefs::GetInt(idKey) == 1) popUp = false;
}

void PastaHall::OpenDoorway() {
    if (!door) return;
    if (door->transform().childCount() > 0)
        door->transform().child(0)->gameObject().SetActive(false);
    door->set_enabled(true);
}

void PastaHall::ShowWorkerPanels() {
    for (auto& panel : workerPan)
        if (panel) panel->SetActive(true);
}

Routine PastaHall::PupUpEffect(Ref<GameObject>) {
    if (!popUp) {
        OpenDoorway();
        if (lockDoor) {
            lockDoor->transform().SetParent(nullptr, true);
            if (auto* body = lockDoor->GetComponent<Rigidbody>())
                body->constraints = RigidbodyConstraints::None;
            Destroy(*lockDoor, kQuietLockLifetime);
        }
        ShowWorkerPanels();
        co_return;
    }
    // Runs as a routine of its own, so the notification and the panels do not wait for the lock's
    // 26 frames.
    StartRoutine(HallLockRoutine());
    doorTo2HallAction.Raise();
    ShowWorkerPanels();
}

Routine PastaHall::HallLockRoutine() {
    if (door)
        if (auto* burst = door->gameObject().GetComponentInChildren<ParticleEffect>(true))
            burst->Play();
    Ref<GameObject> lock = lockDoor;
    if (lock) {
        lock->transform().SetParent(nullptr, true);
        for (int i = 0; i < kLockFrames; ++i) {
            // The weight runs 0, 4, 8 and so on, up to 4 * 25 = 100 in the last frame.
            if (auto* shape = lock->GetComponentInChildren<SkinnedShape>(true))
                shape->SetBlendShapeWeight(0, kLockWeightStep * static_cast<float>(i));
            co_await Wait::EndOfFrame();
            // The lock may be destroyed during the wait. Leaving the loop, not the routine, still
            // lets the doorway open below.
            if (!lock) break;
        }
        if (lock) {
            if (auto* body = lock->GetComponent<Rigidbody>()) {
                // A kinematic body ignores forces, so this has to come before the push.
                body->isKinematic = false;
                body->AddForce(Vector3(0, kLockPush, 0));
            }
            Destroy(*lock, kLockLifetime);
        }
    }
    OpenDoorway();
}

CAFE_REGISTER(PastaHall) {
    type.Base<Building>()
        .Field("popUp", &PastaHall::popUp)
        .Field("lockDoor", &PastaHall::lockDoor)
        .Field("door", &PastaHall::door);
}

}  // namespace cafe

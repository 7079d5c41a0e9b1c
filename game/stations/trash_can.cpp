/*
 * Empties the player's stack one item at a time while the player stands in the zone. OnTriggerStay
 * takes the topmost live item, hops it into the can and schedules its destruction, then starts
 * TimeOut, which holds `ready` false until the next item may go.
 */
#include "game/stations/trash_can.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr float kDropHeight = 0.7f;
constexpr float kDestroyDelay = 1.0f;
}  // namespace

void TrashCan::OnTriggerStay(Collider& other) {
    if (other.gameObject().layer() != 3 || !ready) return;
    PickUpObjects* stack = other.gameObject().GetComponentInChildren<PickUpObjects>();
    // Free space equal to the capacity means that nothing is carried.
    if (!stack || stack->GetEmptySpace() == stack->maxCountObjects) return;
    int top = stack->count() - 1;
    while (top >= 0 && !stack->inventory[static_cast<std::size_t>(top)]) --top;
    // Null entries on top were skipped: for an inventory of item, null, `top` goes from 1 to 0.
    if (top < 0) return;
    if (fx) fx->Play();
    GameObject& item = *stack->inventory[static_cast<std::size_t>(top)];
    stack->RemoveObjectFromList(top);
    item.transform().SetParent(&transform(), true);
    if (Tweens::Instance) Tweens::Instance->Pick(kDropHeight, item);
    Destroy(item, kDestroyDelay);
    StartRoutine(TimeOut());
}

void TrashCan::OnDisable() {
    // As for a zone: a time-out cut short must not leave the can deaf once it is back.
    if (runningRoutines() > 0) ready = true;
}

Routine TrashCan::TimeOut() {
    // Cleared before the wait, so trigger steps during the time-out are turned away.
    ready = false;
    co_await Wait::Seconds(timeOut);
    ready = true;
}

CAFE_REGISTER(TrashCan) {
    type.Base<Behaviour>()
        .Field("ready", &TrashCan::ready)
        .Field("timeOut", &TrashCan::timeOut)
        .Field("fx", &TrashCan::fx);
}

}  // namespace cafe

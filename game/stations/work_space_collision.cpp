/*
 * Turns trigger contact into station calls. Start settles which station the zone serves,
 * OnTriggerStay passes the visitor's stack to the step chosen by `action`, and TimeOut spaces the
 * calls by means of `ready`. OnTriggerExit reports the departure without looking at `ready`, so
 * leaving during a time-out is still noticed.
 */
#include "game/stations/work_space_collision.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/stations/work_space.hpp"

namespace cafe {

using namespace engine;

void WorkSpaceCollision::Start() {
    // An authored station takes precedence; the parents are searched only when the field is empty.
    if (!workSpace) workSpace = GetComponentInParent<WorkSpace>();
    if (!workSpace) Log::Info("zone '{}': no station among its parents", gameObject().name);
}

void WorkSpaceCollision::OnTriggerStay(Collider& other) {
    // Only objects on layer 3 count as the player here, and OnTriggerExit tests the same layer.
    // The two must change together.
    if (other.gameObject().layer() != 3 || !ready) return;
    WorkSpace* station = workSpace.get();
    PickUpObjects* stack = other.gameObject().GetComponentInChildren<PickUpObjects>();
    if (station && stack) {
        switch (action) {
            case Action::In:
                station->In(*stack);
                break;
            case Action::Out:
                station->Out(*stack);
                break;
            case Action::Process:
                station->Process(*stack);
                break;
        }
    }
    // The time-out starts even when the station or the stack was missing, so that search is not
    // repeated on every physics step either. With a `timeOut` of 0.5 there are about two attempts
    // a second.
    StartRoutine(TimeOut());
}

void WorkSpaceCollision::OnDisable() {
    // A time-out cut short (the zone switched off while waiting) would leave the zone deaf
    // for good once it is back.
    if (runningRoutines() > 0) ready = true;
}

void WorkSpaceCollision::OnTriggerExit(Collider& other) {
    if (other.gameObject().layer() == 3 && workSpace) workSpace->PlayerLeft();
}

Routine WorkSpaceCollision::TimeOut() {
    ready = false;
    co_await Wait::Seconds(timeOut);
    ready = true;
}

namespace {
const bool enums = [] {
    RegisterEnum<WorkSpaceCollision::Action>("WorkSpaceCollision.Action",
                                             {{"In", WorkSpaceCollision::Action::In},
                                              {"Out", WorkSpaceCollision::Action::Out},
                                              {"Process", WorkSpaceCollision::Action::Process}});
    return true;
}();
}  // namespace

CAFE_REGISTER(WorkSpaceCollision) {
    type.Base<Behaviour>()
        .Field("workSpace", &WorkSpaceCollision::workSpace)
        .Field("action", &WorkSpaceCollision::action)
        .Field("timeOut", &WorkSpaceCollision::timeOut)
        .Field("ready", &WorkSpaceCollision::ready)
        .Field("actionId", &WorkSpaceCollision::actionId);
}

}  // namespace cafe

#pragma once
// WorkSpaceCollision: an interaction zone of a station. While the player stays inside, it
// calls the station's In, Out or Process with the player's carried stack at most once per
// time-out; leaving tells the station the player left.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Collider;
}

namespace cafe {

class WorkSpace;

class WorkSpaceCollision : public engine::Behaviour {
  public:
    enum class Action : int { In = 0, Out = 1, Process = 2 };

    engine::Ref<WorkSpace> workSpace;  // found among the zone's parents at start when empty
    Action action = Action::In;
    float timeOut = 0;  // seconds between two calls
    bool ready = true;  // false during the time-out
    int actionId = 0;   // no step reads it

    void Start() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override;
    engine::Routine TimeOut();
};

}  // namespace cafe

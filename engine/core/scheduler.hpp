#pragma once
// Scheduler: the routines of one scene, resumed at fixed points of the frame, and the
// delayed method calls (Invoke).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Behaviour;
class Scene;
struct Clock;

struct RoutineState {
    Routine::Handle handle{};
    Behaviour* owner = nullptr;  // the owner stops its routines before it goes away
    RoutineId id = 0;
    WaitFor wait;
    std::weak_ptr<RoutineState> waiter;  // a routine that awaits this one
    bool done = false;
    bool cancelled = false;
    bool running = false;
};

class Scheduler {
  public:
    enum class Pass { AfterFixedStep, AfterUpdate, EndOfFrame };

    explicit Scheduler(Scene& scene) : scene_(&scene) {}
    Scene& scene() const { return *scene_; }
    ~Scheduler();

    RoutineId Start(Behaviour& owner, Routine routine);
    // Runs `child` now on behalf of the routine that awaits it. False when it ended at once.
    bool StartChild(RoutineState& parent, Routine::Handle child);
    void Stop(Behaviour& owner, RoutineId id);
    void StopAll(Behaviour& owner);
    int CountOf(const Behaviour& owner) const;
    int count() const;

    void RunPass(Pass pass);

    void Invoke(Behaviour& target, std::string method, float delay);
    void CancelInvokes(Behaviour& target);
    void RunInvokes();

    // The state of the routine running now (for the awaitables).
    static RoutineState* Current();

  private:
    static bool Due(const RoutineState& s, Pass pass, const Clock& clock);
    void Resume(RoutineState& s);
    void Cancel(RoutineState& s);
    void Finish(RoutineState& s);
    void Compact();

    Scene* scene_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    RoutineId nextId_ = 0;
    int passDepth_ = 0;
    bool ended_ = false;  // a routine may have ended or been stopped since the last Compact
    struct PendingInvoke {
        Ref<Behaviour> target;
        std::string method;
        double at;
    };
    std::vector<PendingInvoke> invokes_;
};

}  // namespace engine

#pragma once
// TriggerReports: which trigger pairs overlap, and the enter / stay / exit reports that follow
// from one physics step to the next. The rules are those of PhysicsSystem (see there).
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/physics/physics_records.hpp"
#include "engine/physics/spatial_grid.hpp"

namespace engine {

class TriggerReports {
  public:
    using Records = std::vector<physics_detail::ColliderRecord>;
    using LayerTest = std::function<bool(int, int)>;

    // Finds the trigger pairs overlapping now and queues the reports of this step.
    // Static triggers look only among the colliders of rigid bodies.
    void Detect(const Records& colliders, SpatialGrid& bodyGrid, SpatialGrid& staticGrid,
                const LayerTest& layers, int& exactTests);
    // Delivers what Detect queued. Behaviours may change anything meanwhile.
    void Deliver();
    // The collider at `index` leaves the simulation: its pairs end now, with exit reports
    // unless `silent` (the scene is being unloaded).
    void Forget(int index, bool silent);
    int pairCount() const { return static_cast<int>(pairs_.size()); }

  private:
    struct Pair {
        int first = -1, second = -1;  // collider records; `first` is a trigger
        std::uint64_t firstSerial = 0, secondSerial = 0;
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        std::uint64_t seen = 0;  // the detection that last found it
        bool entered = false;    // its enter report went out
    };
    enum class Kind { Exit, Enter, Stay };
    struct Event {
        Kind kind;
        std::uint64_t key;
        std::uint64_t firstSerial, secondSerial;
    };
    static std::uint64_t Key(int i, int j);
    // Enter and stay reports stop as soon as the pair ends (`key` names it); exits go out whole.
    void Send(Kind kind, const Pair& pair, std::uint64_t key);
    void SendTo(Kind kind, GameObject& target, const Ref<Collider>& other, const Pair& pair,
                std::uint64_t key);
    bool Live(const Pair& pair, std::uint64_t key) const;

    std::unordered_map<std::uint64_t, Pair> pairs_;
    std::vector<Pair> exits_;   // pairs that ended in this step, reported first
    std::vector<Event> queue_;  // enters and stays, which look their pair up again
    std::uint64_t detection_ = 0;
    // Per collider record: the cells its box covers in each grid (only checked, never trusted).
    struct Caches {
        SpatialGrid::CellCache body, fixed;
    };
    std::vector<Caches> caches_;
};

}  // namespace engine

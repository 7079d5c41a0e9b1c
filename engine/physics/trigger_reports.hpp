#pragma once
// TriggerReports: which trigger pairs overlap, and the enter / stay / exit reports that follow
// from one physics step to the next. The rules are those of PhysicsSystem (see there).
#include <cstdint>
#include <deque>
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

    // The grids the pairs are looked for in: colliders of rigid bodies, static colliders, and
    // the triggers of both kinds once more.
    struct Grids {
        SpatialGrid& bodies;
        SpatialGrid& statics;
        SpatialGrid& triggers;
    };

    // Finds the trigger pairs overlapping now and queues the reports of this step. Only the
    // pairs of colliders marked `retest` are tested again (all of them when `retestAll`, after
    // a change of the layer rules); the others keep what they had. `marked` lists the marked
    // ones in the order of their records (and maybe others, whose mark is off). Clears the
    // marks.
    void Detect(Records& colliders, const std::vector<int>& marked, const Grids& grids,
                const LayerTest& layers, bool retestAll, int& exactTests);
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
        // A stay that no object it goes to can hear (each is known to have no stay step):
        // passed over unless a component was added since that was found.
        bool unheard = false;
    };
    // Who a report goes to and about whom, read from a pair just before it is sent. Nothing
    // in the scene is freed before the frame ends, so these stay good through the report.
    struct Sides {
        Collider* a = nullptr;
        Collider* b = nullptr;
        Rigidbody* bodyA = nullptr;
        Rigidbody* bodyB = nullptr;
    };
    static std::uint64_t Key(int i, int j);
    static Sides SidesOf(const Pair& pair);
    // Pairs the collider at `i` with what it may report with, if not paired from the other side.
    void DetectAround(Records& colliders, int i, const Grids& grids, const LayerTest& layers,
                      bool retestAll, int& exactTests);
    // Tests the trigger `t` against `o` and records the pair when they overlap.
    void Test(const Records& colliders, int t, int o, const LayerTest& layers, int& exactTests);
    void QueueReports(const Records& colliders, bool retestAll);
    // Enter and stay reports stop as soon as the pair ends (`event` names it); exits go out
    // whole.
    void Send(Kind kind, const Sides& sides, const Event* event);
    void SendTo(Kind kind, GameObject& target, Collider& other, const Event* event);
    bool Live(const Event& event) const;

    std::unordered_map<std::uint64_t, Pair> pairs_;
    std::vector<Pair> exits_;   // pairs that ended in this step, reported first
    std::vector<Event> queue_;  // enters and stays, which look their pair up again
    std::uint64_t detection_ = 0;
    // Per collider record: the cells its box covers in each grid (only checked, never trusted).
    struct Caches {
        SpatialGrid::CellCache body, fixed, triggers;
    };
    std::vector<Caches> caches_;
    // Kept from step to step so that a step allocates nothing: what a query found, the stays
    // being sorted, what Deliver is working through, and the receivers of the reports being
    // sent (one list per report under way: a report may end pairs, which report at once).
    std::vector<int> near_;
    std::vector<Event> stays_;  // every pair's stay, sorted; kept while no pair comes or goes
    bool pairsChanged_ = true;
    // Which stays no one can hear (`Event::unheard`), found again when a pair comes or goes, a
    // pair's body changes, an object is found deaf to stays or a component is added.
    bool hearersChanged_ = true;
    std::uint64_t componentsSeen_ = 0;
    bool MayBeHeard(const Pair& pair) const;
    std::vector<Pair> deliveringExits_;
    std::vector<Event> delivering_;
    std::deque<std::vector<Behaviour*>> receivers_;
    std::size_t sending_ = 0;
};

}  // namespace engine

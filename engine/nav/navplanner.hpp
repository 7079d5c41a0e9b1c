#pragma once
// NavPlanner: finds the movers' paths a slice at a time. Each frame it spends at most a budget
// of search steps, serving movers in the order they asked, so that a crowd asking at once
// spreads its planning over a few frames instead of stalling one; a lone request is found in
// the frame it was made.
#include <deque>
#include <memory>

#include "engine/core/math.hpp"
#include "engine/nav/navworld.hpp"

class dtNavMeshQuery;

namespace engine {

class NavMover;

class NavPlanner {
  public:
    NavPlanner();
    ~NavPlanner();
    NavPlanner(const NavPlanner&) = delete;
    NavPlanner& operator=(const NavPlanner&) = delete;

    // Queues a mover that wants a path (once; asking again while queued keeps its place).
    void Request(NavMover& mover);
    // Drops a mover (before it goes away).
    void Cancel(NavMover& mover);
    // Plans for at most `budget` search steps (one step visits one polygon).
    void Process(NavWorld& world, int budget);
    int waiting() const { return static_cast<int>(queue_.size()) + (current_ ? 1 : 0); }

  private:
    bool Begin(NavWorld& world, NavMover& mover);
    void Finish(NavWorld& world, unsigned status);

    struct QueryFree {
        void operator()(dtNavMeshQuery* q) const;
    };
    std::unique_ptr<dtNavMeshQuery, QueryFree> query_;
    unsigned generation_ = 0;
    bool hasQuery_ = false;
    std::deque<NavMover*> queue_;
    NavMover* current_ = nullptr;
    unsigned currentVersion_ = 0;  // the mover's destination version the search is for
    unsigned meshVersion_ = 0;
    NavPolyRef endRef_ = 0;
    Vector3 end_{0, 0, 0};
};

}  // namespace engine

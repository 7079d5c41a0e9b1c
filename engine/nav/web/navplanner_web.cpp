// NavPlanner in the web build: the package's bindings have no sliced path search, so each
// path is found whole. The budget still spreads a crowd that asks at once over frames: a path
// counts as kStepsPerPath search steps, and a lone request is found in the frame it was made.
#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/nav/navmover.hpp"
#include "engine/nav/navplanner.hpp"

class dtNavMeshQuery {};

namespace engine {

namespace {
constexpr int kStepsPerPath = 128;
}  // namespace

void NavPlanner::QueryFree::operator()(dtNavMeshQuery* q) const { delete q; }

NavPlanner::NavPlanner() = default;
NavPlanner::~NavPlanner() {
    for (NavMover* m : queue_) m->queued = false;
}

void NavPlanner::Request(NavMover& mover) {
    if (mover.queued) return;
    mover.queued = true;
    queue_.push_back(&mover);
}

void NavPlanner::Cancel(NavMover& mover) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), &mover), queue_.end());
    mover.queued = false;
}

void NavPlanner::Process(NavWorld& world, int budget) {
    if (!world.built()) return;
    int left = budget;
    while (left > 0 && !queue_.empty()) {
        NavMover* m = queue_.front();
        queue_.pop_front();
        m->queued = false;
        if (!m->placed() || !m->pathPending()) {
            --left;
            continue;
        }
        left -= kStepsPerPath;
        Begin(world, *m);
    }
}

bool NavPlanner::Begin(NavWorld& world, NavMover& m) {
    Vector3 end;
    if (!world.FindNearestAnywhere(m.destination(), end)) {
        Log::Line("navigation: no walkable area anywhere near a destination");
        m.FailPath();
        return false;
    }
    m.ApplyPath(world, nullptr, 0, end, false);
    return true;
}

void NavPlanner::Finish(NavWorld&, unsigned) {}

}  // namespace engine

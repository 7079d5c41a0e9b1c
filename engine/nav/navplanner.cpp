/*
 * Runs one sliced Detour search at a time for the movers waiting in a queue. Process takes the
 * front mover, Begin settles its destination and starts the search, slices spread over calls
 * advance it, and Finish hands the polygons to the mover or fails its path. A mover's `queued`
 * flag is set both while it waits and while it is searched for, so a request made mid-search adds
 * no second entry. The world's generation and version decide whether a running search still fits
 * the mesh.
 */
#include "engine/nav/navplanner.hpp"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.hpp"
#include "engine/nav/navmover.hpp"

namespace engine {

namespace {
// A path of more than 256 polygons is cut to its first 256, which Finish reports as truncated.
constexpr int kMaxPolys = 256;
constexpr int kNodes = 4096;
}  // namespace

void NavPlanner::QueryFree::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }

NavPlanner::NavPlanner() = default;
NavPlanner::~NavPlanner() {
    // The listed movers must still be alive here. A flag left set would make Request on another
    // planner return at once.
    for (NavMover* m : queue_) m->queued = false;
    if (current_) current_->queued = false;
}

void NavPlanner::Request(NavMover& mover) {
    if (mover.queued) return;
    mover.queued = true;
    queue_.push_back(&mover);
}

void NavPlanner::Cancel(NavMover& mover) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), &mover), queue_.end());
    if (current_ == &mover) current_ = nullptr;
    mover.queued = false;
}

void NavPlanner::Process(NavWorld& world, int budget) {
    if (!world.built()) return;
    // A rebuilt mesh needs a query of its own; a search under way on the old one is restarted.
    if (!hasQuery_ || generation_ != world.generation()) {
        query_.reset(dtAllocNavMeshQuery());
        if (!query_ || dtStatusFailed(query_->init(world.mesh(), kNodes))) {
            query_.reset();
            hasQuery_ = false;
            return;
        }
        hasQuery_ = true;
        generation_ = world.generation();
        // The search state went with the old query, so the mover goes back to the front, its
        // `queued` flag still set.
        if (current_) {
            queue_.push_front(current_);
            current_ = nullptr;
        }
    }
    int left = budget;
    while (left > 0) {
        if (!current_) {
            if (queue_.empty()) break;
            NavMover* m = queue_.front();
            queue_.pop_front();
            m->queued = false;
            --left;
            // The wish may have lapsed while the mover waited; dropping it still costs one step.
            if (!m->placed() || !m->pathPending()) continue;
            if (!Begin(world, *m)) continue;
        }
        if (world.version() != meshVersion_) {
            // The polygons changed under the search: start it again on the new ones.
            current_->queued = true;
            queue_.push_front(current_);
            current_ = nullptr;
            continue;
        }
        int done = 0;
        const dtStatus st = query_->updateSlicedFindPath(left, &done);
        // Charging at least one step keeps the loop finite even when a search ends without
        // visiting a polygon.
        left -= std::max(done, 1);
        if (dtStatusInProgress(st)) break;
        Finish(world, st);
    }
}

bool NavPlanner::Begin(NavWorld& world, NavMover& m) {
    NavPolyRef startRef = m.footing();
    const Vector3 start = m.position();
    Vector3 end;
    NavPolyRef endRef = 0;
    if (!world.FindNearestAnywhere(m.destination(), end, &endRef)) {
        Log::Line("navigation: no walkable area anywhere near a destination");
        m.FailPath();
        return false;
    }
    // With both ends on one polygon no search is needed; returning false lets Process go on to the
    // next mover.
    if (startRef == endRef) {
        m.ApplyPath(world, &startRef, 1, end, false);
        return false;
    }
    const dtStatus st = query_->initSlicedFindPath(startRef, endRef, glm::value_ptr(start),
                                                   glm::value_ptr(end), world.filter());
    if (dtStatusFailed(st)) {
        m.FailPath();
        return false;
    }
    current_ = &m;
    m.queued = true;  // Cancel must find it while it is being searched for
    currentVersion_ = m.destinationVersion();
    meshVersion_ = world.version();
    endRef_ = endRef;
    end_ = end;
    return true;
}

void NavPlanner::Finish(NavWorld& world, unsigned status) {
    NavMover& m = *current_;
    current_ = nullptr;
    m.queued = false;
    if (m.destinationVersion() != currentVersion_) {
        // Sent elsewhere meanwhile: the new destination is searched for next.
        if (m.pathPending()) {
            m.queued = true;
            queue_.push_front(&m);
        }
        return;
    }
    NavPolyRef polys[kMaxPolys];
    int n = 0;
    dtStatus st = status;
    if (dtStatusSucceed(st)) st = query_->finalizeSlicedFindPath(polys, &n, kMaxPolys);
    if (dtStatusFailed(st) || n == 0) {
        m.FailPath();
        return;
    }
    const bool reached = polys[n - 1] == endRef_;
    Vector3 end = end_;
    if (!reached) {
        // Out of reach: the path ends at the point of its last polygon nearest the target.
        float closest[3];
        if (dtStatusSucceed(
                query_->closestPointOnPoly(polys[n - 1], glm::value_ptr(end_), closest, nullptr)))
            end = {closest[0], closest[1], closest[2]};
    }
    // Tells a path cut by a limit from a target out of reach: 300 polygons give n = 256 and true,
    // a walled-off target gives false unless the nodes ran out.
    const bool truncated = !reached && (dtStatusDetail(st, DT_BUFFER_TOO_SMALL) ||
                                        dtStatusDetail(st, DT_OUT_OF_NODES));
    m.ApplyPath(world, polys, n, end, truncated);
}

}  // namespace engine

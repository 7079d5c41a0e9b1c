#include "engine/nav/navmover.hpp"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

namespace engine {

namespace {

constexpr int kCorridorPolys = 256;
// How far off the mesh a character may stand and still be put on it.
constexpr Vector3 kPlaceExtents{2.0f, 3.0f, 2.0f};
// Closer than this to where it should stop, an agent has arrived.
constexpr float kArriveDistance = 1e-4f;
// Detour's path corridor counts a corner closer than this (on the floor plan) as reached.
constexpr float kCornerReached = 0.01f;

Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

// True when b turns the way from a to c by less than about a tenth of a degree (on the floor
// plan).
bool InLine(const float* a, const float* b, const float* c) {
    const float ux = b[0] - a[0], uz = b[2] - a[2], vx = c[0] - b[0], vz = c[2] - b[2];
    const float cross = ux * vz - uz * vx;
    return cross * cross <= 3e-6f * (ux * ux + uz * uz) * (vx * vx + vz * vz);
}

// Where Detour's straight path starts from `p` on polygon `ref`: `p` itself when it lies inside
// the polygon on the floor plan, else its nearest point on the polygon's edges. Detour's own
// query works out the distance to every edge before it looks whether the point is inside; a
// walker nearly always is, and the same inside test says so first.
bool StartOnPoly(NavWorld& world, NavPolyRef ref, const float* p, float* start) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusSucceed(world.mesh()->getTileAndPolyByRef(ref, &tile, &poly))) {
        float verts[DT_VERTS_PER_POLYGON * 3];
        const int n = poly->vertCount;
        for (int i = 0; i < n; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
        if (dtPointInPolygon(p, verts, n)) {
            dtVcopy(start, p);
            return true;
        }
    }
    return dtStatusSucceed(world.query()->closestPointOnPolyBoundary(ref, p, start));
}

}  // namespace

NavMover::NavMover() : corridor_(std::make_unique<dtPathCorridor>()) {
    corridor_->init(kCorridorPolys);
}
NavMover::~NavMover() = default;

NavPolyRef NavMover::footing() const { return corridor_->getFirstPoly(); }

bool NavMover::Place(NavWorld& world, Vector3 position) {
    const bool unfinished = hasPath_ || wantsPlan_;
    Vector3 p;
    NavPolyRef ref = 0;
    if (!world.built() || !world.FindNearest(position, kPlaceExtents, p, &ref)) {
        Unplace();
        wantsPlan_ = unfinished;
        return false;
    }
    const float at[3] = {p.x, p.y, p.z};
    corridor_->reset(ref, at);
    Forget();
    position_ = p;
    placed_ = true;
    hasPath_ = false;
    truncated_ = false;
    velocity_ = Vector3(0);
    currentSpeed_ = 0;
    leftAtArrival_ = 0;
    remainingValid_ = false;
    wantsPlan_ = unfinished;
    return true;
}

void NavMover::Unplace() {
    placed_ = false;
    hasPath_ = false;
    velocity_ = Vector3(0);
    currentSpeed_ = 0;
    corridor_->reset(0, glm::value_ptr(position_));
    Forget();
}

void NavMover::SetDestination(Vector3 target) {
    destination_ = target;
    wantsPlan_ = true;
    leftAtArrival_ = 0;
    ++destinationVersion_;
}

void NavMover::ResetPath() {
    wantsPlan_ = false;
    hasPath_ = false;
    truncated_ = false;
    velocity_ = Vector3(0);
    currentSpeed_ = 0;
    leftAtArrival_ = 0;
    ++destinationVersion_;
    if (placed_) corridor_->reset(footing(), glm::value_ptr(position_));
    Forget();
}

void NavMover::SetStopped(bool value) {
    stopped_ = value;
    if (value) {
        velocity_ = Vector3(0);
        currentSpeed_ = 0;
    }
}

void NavMover::ApplyPath(NavWorld&, const NavPolyRef* polys, int count, Vector3 end,
                         bool truncated) {
    // The search began where the mover stood then; it may have walked on along its old path
    // since, so the new one is taken up from the polygon it stands on now.
    const NavPolyRef at = footing();
    int start = -1;
    for (int i = 0; i < count; ++i)
        if (polys[i] == at) {
            start = i;
            break;
        }
    if (start < 0) return;  // walked off it: still pending, planned again from here
    const float e[3] = {end.x, end.y, end.z};
    corridor_->setCorridor(e, polys + start, count - start);
    Forget();
    hasPath_ = true;
    wantsPlan_ = false;
    truncated_ = truncated;
    leftAtArrival_ = 0;
    remainingValid_ = false;
}

void NavMover::FailPath() {
    wantsPlan_ = false;
    hasPath_ = false;
    velocity_ = Vector3(0);
    currentSpeed_ = 0;
}

void NavMover::Arrive(float left) {
    velocity_ = Vector3(0);
    currentSpeed_ = 0;
    hasPath_ = false;
    leftAtArrival_ = left;
    corridor_->reset(footing(), glm::value_ptr(position_));
    Forget();
    // A corridor too short for the whole way ends before the target: go on from its end.
    if (truncated_) wantsPlan_ = true;
    truncated_ = false;
}

void NavMover::Step(NavWorld& world, const NavMotion& motion, float dt) {
    if (dt <= 0) return;  // a frozen clock leaves everything as it was
    const float maxSpeed = std::max(0.0f, motion.speed);
    // An agent cruising at full speed takes a new speed at once; one speeding up or braking
    // goes on doing so toward it.
    if (lastSpeed_ >= 0 && maxSpeed != lastSpeed_ && currentSpeed_ > 0 &&
        currentSpeed_ >= lastSpeed_ - 1e-4f)
        currentSpeed_ = maxSpeed;
    lastSpeed_ = maxSpeed;
    currentSpeed_ = std::min(currentSpeed_, maxSpeed);
    if (!placed_ || stopped_ || !hasPath_ || !world.built()) {
        velocity_ = Vector3(0);
        currentSpeed_ = 0;
        return;
    }
    // Only a step that walks the corridor changes the distance left (a stopped agent keeps it).
    remainingValid_ = false;
    dtNavMeshQuery* q = world.query();
    const dtQueryFilter* f = world.filter();

    float verts[kAhead * 3];
    unsigned char flags[kAhead];
    NavPolyRef refs[kAhead];
    int n = SteerCorners(world, verts, flags, refs);
    // Shortcuts the corridor where the way ahead turned out to be open; a few times a second
    // is plenty for walking speeds.
    if (n >= 2 && (++optimizeTick_ & 3) == 0 && Shortcut(world, &verts[3]))
        n = SteerCorners(world, verts, flags, refs);
    // Only the start was dropped: the first corner is the one the points ahead lead to.
    const bool aheadLeads = n > 0 && aheadCount_ - n == 1;
    if (n == 0) {
        // Detour drops a last corner closer than a centimetre; the agent still goes the whole way.
        dtVcopy(verts, corridor_->getTarget());
        flags[0] = DT_STRAIGHTPATH_END;
        refs[0] = 0;
        n = 1;
    }
    const bool seesEnd = (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
    float along = 0;
    Vector3 prev = position_;
    for (int i = 0; i < n; ++i) {
        along += Magnitude(V(&verts[i * 3]) - prev);
        prev = V(&verts[i * 3]);
    }
    const float toStop = seesEnd ? along - std::max(0.0f, motion.stoppingDistance)
                                 : std::numeric_limits<float>::infinity();
    if (toStop <= kArriveDistance) {
        Arrive(along);
        return;
    }

    const float accel = std::max(0.0f, motion.acceleration);
    float desired = maxSpeed;
    // Braking as hard as the agent speeds up, so that it comes to rest where it should stop.
    if (motion.autoBraking && seesEnd)
        desired = std::min(desired, std::sqrt(2.0f * accel * toStop));
    if (currentSpeed_ < desired)
        currentSpeed_ = std::min(desired, currentSpeed_ + accel * dt);
    else
        currentSpeed_ = desired;

    float left = currentSpeed_ * dt;
    bool arriving = false;
    if (left >= toStop) {
        left = toStop;
        arriving = true;
    }
    if (left <= 0) {
        velocity_ = Vector3(0);
        return;
    }
    // Along the corners, so that a long step turns around a corner instead of cutting it.
    const NavPolyRef from = footing();
    int passed = 0;  // corners walked past in this step
    Vector3 p = position_, heading(0);
    for (int i = 0; i < n && left > 0; ++i) {
        const Vector3 c = V(&verts[i * 3]);
        const Vector3 seg = c - p;
        const float d = Magnitude(seg);
        if (d < 1e-6f) {
            ++passed;
            EnterAt(refs[i]);
            continue;
        }
        if (heading == Vector3(0)) heading = seg / d;
        if (left < d) {
            p += seg * (left / d);
            left = 0;
            break;
        }
        p = c;
        left -= d;
        ++passed;
        if (left > 0) {
            corridor_->movePosition(glm::value_ptr(p), q, f);
            EnterAt(refs[i]);
        }
    }
    // The first polygons of the corridor: a step walks into the next one or two of them.
    constexpr int kFirst = 8;
    const int before = corridor_->getPathCount();
    NavPolyRef first[kFirst];
    std::copy_n(corridor_->getPath(), std::min(before, kFirst), first);
    corridor_->movePosition(glm::value_ptr(p), q, f);
    position_ = V(corridor_->getPos());
    if (arriving) {
        Arrive(std::max(0.0f, motion.stoppingDistance));
        return;
    }
    velocity_ = heading * currentSpeed_;
    // Still short of the first corner, and either in the polygon it started the step in (so
    // the corridor is as it was) or walked on into the next polygons of the corridor (which
    // now starts there, the rest as it was) standing where it meant to: the way on is the rest
    // of the same straight path.
    const int after = corridor_->getPathCount();
    const bool onward =
        footing() == from ||
        (after < before && before - after < kFirst && footing() == first[before - after] &&
         dtVdist2DSqr(corridor_->getPos(), glm::value_ptr(p)) <= 1e-10f);
    if (aheadLeads && passed == 0 && onward)
        KeepAhead(world);
    else
        Forget();
}

int NavMover::Ahead(NavWorld& world) const {
    if (aheadValid_ && aheadVersion_ == world.version()) return aheadCount_;
    aheadCount_ = 0;
    world.query()->findStraightPath(corridor_->getPos(), corridor_->getTarget(),
                                    corridor_->getPath(), corridor_->getPathCount(), ahead_,
                                    aheadFlags_, aheadRefs_, &aheadCount_, kAhead);
    aheadValid_ = true;
    aheadVersion_ = world.version();
    return aheadCount_;
}

int NavMover::SteerCorners(NavWorld& world, float* verts, unsigned char* flags,
                           NavPolyRef* refs) const {
    const int count = Ahead(world);
    const float* at = corridor_->getPos();
    // The mesh has no off-mesh links, so every point ahead is walked to along the floor.
    int first = 0;
    while (first < count && dtVdist2DSqr(&ahead_[first * 3], at) <= dtSqr(kCornerReached)) ++first;
    const int n = count - first;
    std::copy_n(&ahead_[first * 3], n * 3, verts);
    std::copy_n(&aheadFlags_[first], n, flags);
    std::copy_n(&aheadRefs_[first], n, refs);
    return n;
}

void NavMover::EnterAt(NavPolyRef ref) {
    // The straight path turns at a point on the border of the polygon it enters there. An
    // agent that has reached the corner stands on several polygons at once (where four tiles
    // meet, on all four) and the corridor keeps the one it came by, which may touch the way
    // on only at that point: walking on from there it would slide along that polygon's edge
    // and the path would lead it back to the corner, again and again. It goes on from the
    // polygon the path enters.
    if (ref == 0 || ref == footing()) return;
    const dtPolyRef* path = corridor_->getPath();
    const int count = corridor_->getPathCount();
    for (int k = 1; k < count; ++k)
        if (path[k] == ref) {
            NavPolyRef rest[kCorridorPolys];
            std::copy(path + k, path + count, rest);
            corridor_->setCorridor(corridor_->getTarget(), rest, count - k);
            return;
        }
}

bool NavMover::Shortcut(NavWorld& world, const float* next) {
    NavPolyRef before[kCorridorPolys];
    const int count = corridor_->getPathCount();
    std::copy_n(corridor_->getPath(), count, before);
    corridor_->optimizePathVisibility(next, 12.0f, world.query(), world.filter());
    if (corridor_->getPathCount() == count &&
        std::equal(before, before + count, corridor_->getPath()))
        return false;
    Forget();
    return true;
}

void NavMover::KeepAhead(NavWorld& world) const {
    const float* at = corridor_->getPos();
    float start[3];
    bool startFound = false;
    if (!aheadValid_ || aheadCount_ < 2 || !StillAhead(world, at, start, startFound) ||
        (!startFound && !StartOnPoly(world, footing(), at, start))) {
        Forget();
        return;
    }
    dtVcopy(ahead_, start);
    aheadRefs_[0] = footing();
}

bool NavMover::StillAhead(NavWorld& world, const float* at, float* start, bool& startFound) const {
    // Within a centimetre of the corner the funnel drops or merges it.
    if (dtVdist2DSqr(&ahead_[3], at) <= dtSqr(kCornerReached)) return false;
    // In line with the next corner, rounding decides whether the corner is one at all.
    if (aheadCount_ >= 3 && InLine(at, &ahead_[3], &ahead_[6])) return false;
    // A corner between tiles may come out a hair apart from elsewhere (the end does not).
    bool onTileEdge = false;
    for (int i = 1; i < aheadCount_ && !onTileEdge; ++i)
        onTileEdge = !(aheadFlags_[i] & DT_STRAIGHTPATH_END) && world.OnTileEdge(&ahead_[i * 3]);
    if (!onTileEdge) return true;
    if (asksAtTileEdges) return false;
    // Then the funnel is asked for the first corner alone, which it finds without walking the
    // rest of the corridor. Each later corner is found from the one before it (where it lies
    // and the polygon the path enters there, which tells its place in the corridor), so the
    // same first corner, to the bit, entering the same polygon means the same corners after.
    float two[2 * 3];
    unsigned char flags[2];
    NavPolyRef refs[2];
    int count = 0;
    if (dtStatusFailed(world.query()->findStraightPath(
            at, corridor_->getTarget(), corridor_->getPath(), corridor_->getPathCount(), two, flags,
            refs, &count, 2)) ||
        count != 2 || refs[1] != aheadRefs_[1] || flags[1] != aheadFlags_[1] ||
        !std::equal(&two[3], &two[6], &ahead_[3]))
        return false;
    dtVcopy(start, two);
    startFound = true;
    return true;
}

float NavMover::RemainingDistance(NavWorld& world) const {
    if (!hasPath_ || !placed_ || !world.built()) return leftAtArrival_;
    if (remainingValid_) return remainingCache_;
    const float* points = ahead_;
    int n = Ahead(world);
    if (n == 0 || (aheadFlags_[n - 1] & DT_STRAIGHTPATH_END) == 0) {
        // The end lies beyond the points ahead: the whole straight path.
        static thread_local float straight[kCorridorPolys * 3];
        n = 0;
        world.query()->findStraightPath(corridor_->getPos(), corridor_->getTarget(),
                                        corridor_->getPath(), corridor_->getPathCount(), straight,
                                        nullptr, nullptr, &n, kCorridorPolys);
        points = straight;
    }
    float total = 0;
    Vector3 prev = position_;
    for (int i = 0; i < n; ++i) {
        total += Magnitude(V(&points[i * 3]) - prev);
        prev = V(&points[i * 3]);
    }
    remainingCache_ = total;
    remainingValid_ = true;
    return total;
}

void NavMover::OnMeshChanged(NavWorld& world) {
    if (!placed_) return;
    remainingValid_ = false;
    Forget();
    dtNavMeshQuery* q = world.query();
    const dtQueryFilter* f = world.filter();
    if (!world.mesh() || !world.mesh()->isValidPolyRef(footing())) {
        // Its polygon was rebuilt (or carved away under it): stand on what is there now.
        Vector3 p;
        NavPolyRef ref = 0;
        if (!world.FindNearest(position_, kPlaceExtents, p, &ref) &&
            !world.FindNearestAnywhere(position_, p, &ref)) {
            const bool unfinished = hasPath_ || wantsPlan_;
            Unplace();
            wantsPlan_ = unfinished;
            return;
        }
        corridor_->reset(ref, glm::value_ptr(p));
        position_ = p;
        if (hasPath_) {
            hasPath_ = false;
            wantsPlan_ = true;
        }
        return;
    }
    if (hasPath_ && !corridor_->isValid(corridor_->getPathCount(), q, f)) {
        corridor_->reset(footing(), glm::value_ptr(position_));
        hasPath_ = false;
        wantsPlan_ = true;
    }
}

bool NavMover::OnTilesRebuilt(NavWorld& world) {
    if (!placed_) return true;
    remainingValid_ = false;
    Forget();
    if (!world.mesh() || !world.mesh()->isValidPolyRef(footing())) return false;
    const bool unfinished = hasPath_ || wantsPlan_;
    if (hasPath_ && !corridor_->isValid(corridor_->getPathCount(), world.query(), world.filter())) {
        corridor_->reset(footing(), glm::value_ptr(position_));
        hasPath_ = false;
    }
    wantsPlan_ = unfinished;
    return true;
}

}  // namespace engine

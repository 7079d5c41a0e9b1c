#pragma once
// NavMover: one walking character on a NavWorld, without a scene: where it stands on the
// mesh, the path it follows (a Detour path corridor), and its steering along that path's
// corners with speed, acceleration, braking and a stopping distance. NavAgent wraps one for
// an object of the scene; NavPlanner finds its paths.
#include <memory>

#include "engine/core/math.hpp"
#include "engine/nav/navworld.hpp"

class dtPathCorridor;

namespace engine {

// How an agent walks (NavAgent's authored values).
struct NavMotion {
    float speed = 3.5f;
    float acceleration = 8.0f;
    float stoppingDistance = 0;
    bool autoBraking = true;
};

class NavMover {
  public:
    NavMover();
    ~NavMover();
    NavMover(const NavMover&) = delete;
    NavMover& operator=(const NavMover&) = delete;

    // Stands on the mesh at the point nearest `position` (within a couple of metres). A path
    // it had is given up; a destination it still wanted is planned again from there.
    bool Place(NavWorld& world, Vector3 position);
    void Unplace();
    bool placed() const { return placed_; }
    // On the mesh (meaningful while placed).
    Vector3 position() const { return position_; }

    // Asks for a path to `target` (planned by a NavPlanner; until then pathPending()). A
    // target off the mesh is replaced by the nearest point on it.
    void SetDestination(Vector3 target);
    // Forgets the path and the destination and stands still at once.
    void ResetPath();
    // The destination asked for, or once planned, the point on the mesh the path ends at.
    Vector3 destination() const { return destination_; }
    bool pathPending() const { return wantsPlan_; }
    bool hasPath() const { return hasPath_; }
    // Keeps the path but stands still (velocity exactly zero, at once) while set.
    void SetStopped(bool value);
    bool stopped() const { return stopped_; }

    // A step at this speed would leave everything as it is: placed, without a path or
    // stopped, already standing still.
    bool Idle(float speed) const {
        return placed_ && (!hasPath_ || stopped_) && currentSpeed_ == 0 &&
               lastSpeed_ == (speed > 0 ? speed : 0.0f) && velocity_ == Vector3(0);
    }
    // One step of `dt` seconds along the path.
    void Step(NavWorld& world, const NavMotion& motion, float dt);
    // Exactly zero once arrived, stopped, or without a path.
    Vector3 velocity() const { return velocity_; }
    // Along the path, from where it stands to the path's end. Once arrived, what was left
    // (the stopping distance); 0 without a path.
    float RemainingDistance(NavWorld& world) const;

    // The polygons changed (an obstacle switched): finds its footing again if its own polygon
    // went, and asks for a new path if its path crossed rebuilt tiles.
    void OnMeshChanged(NavWorld& world);
    // Tiles of the mesh were built again. False when its own polygon went (it must be placed
    // again); else it asks for its path again, walking on along the old one meanwhile where
    // that is still whole.
    bool OnTilesRebuilt(NavWorld& world);

    // ---- for NavPlanner ----
    NavPolyRef footing() const;
    unsigned destinationVersion() const { return destinationVersion_; }
    // The planner found `polys` (starting where the mover stood when the search began) ending
    // at `end`; `truncated` when the corridor could not hold the whole way.
    void ApplyPath(NavWorld& world, const NavPolyRef* polys, int count, Vector3 end,
                   bool truncated);
    // No way there (the target is nowhere near the mesh): the mover stays where it is.
    void FailPath();
    bool queued = false;  // in a planner's queue
    // Asks the funnel again whenever a corner ahead lies on a line between tiles, as walkers
    // did before the first corner alone was asked for there (for tests that hold the two equal).
    bool asksAtTileEdges = false;

  private:
    // The points of the straight path the steering looks at: where it stands, then up to five
    // corners (the last of them may be the end).
    static constexpr int kAhead = 6;
    void Arrive(float left);
    // The points ahead, worked out at most once for a place on the corridor: kept while the
    // mover walks toward the first corner inside its corridor's first polygon (the way on from
    // a point on a straight path is the rest of that path).
    int Ahead(NavWorld& world) const;
    void Forget() const { aheadValid_ = false; }
    // What Detour's findCorners would give: the points ahead without those within a
    // centimetre of where it stands, with the polygon the path enters at each.
    int SteerCorners(NavWorld& world, float* verts, unsigned char* flags, NavPolyRef* refs) const;
    // At a corner of the straight path: the corridor starts from `ref`, the polygon the path
    // enters there, when that lies further along it.
    void EnterAt(NavPolyRef ref);
    // Shortcuts the corridor where the way ahead is open. True when the corridor changed.
    bool Shortcut(NavWorld& world, const float* next);
    // After a step that stayed in the corridor's first polygon and passed no corner: the same
    // points ahead, from the new place.
    void KeepAhead(NavWorld& world) const;
    // Whether the funnel from `at` surely finds the same corners as from where they were found;
    // `start` gets the straight path's first point from there when it was worked out on the way.
    bool StillAhead(NavWorld& world, const float* at, float* start, bool& startFound) const;

    std::unique_ptr<dtPathCorridor> corridor_;
    Vector3 position_{0, 0, 0};
    Vector3 destination_{0, 0, 0};
    Vector3 velocity_{0, 0, 0};
    float currentSpeed_ = 0;
    float lastSpeed_ = -1;  // the motion's speed at the previous step
    unsigned destinationVersion_ = 0;
    bool placed_ = false;
    bool stopped_ = false;
    bool wantsPlan_ = false;
    bool hasPath_ = false;
    bool truncated_ = false;
    int optimizeTick_ = 0;
    float leftAtArrival_ = 0;
    mutable float remainingCache_ = 0;
    mutable bool remainingValid_ = false;
    mutable float ahead_[kAhead * 3] = {};
    mutable unsigned char aheadFlags_[kAhead] = {};
    mutable NavPolyRef aheadRefs_[kAhead] = {};
    mutable int aheadCount_ = 0;
    mutable bool aheadValid_ = false;
    mutable unsigned aheadVersion_ = 0;  // the mesh version the points were found on
};

}  // namespace engine

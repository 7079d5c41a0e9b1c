// NavMover in the web build. The package's bindings hold no path corridor (nor a sliced
// search), so here the mover follows the corners of its path as the world's path query gives
// them: straight lines that lie on the mesh, walked with the same speed, acceleration,
// braking and stopping distance as on the desktop. When the polygons change it stands on the
// mesh again and asks for its path anew.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/nav/navmover.hpp"

// The mover's "corridor" here: the corners still ahead on its path, and the polygon it stands
// on. (The name is the one the shared header declares; the desktop build uses Detour's.)
class dtPathCorridor {
  public:
    std::vector<engine::Vector3> corners;  // ahead of where it stands; the last is the end
    engine::NavPolyRef footing = 0;
};

namespace engine {

namespace {
constexpr Vector3 kPlaceExtents{2.0f, 3.0f, 2.0f};
constexpr float kArriveDistance = 1e-4f;
}  // namespace

NavMover::NavMover() : corridor_(std::make_unique<dtPathCorridor>()) {}
NavMover::~NavMover() = default;

NavPolyRef NavMover::footing() const { return corridor_->footing; }

bool NavMover::Place(NavWorld& world, Vector3 position) {
    const bool unfinished = hasPath_ || wantsPlan_;
    Vector3 p;
    NavPolyRef ref = 0;
    if (!world.built() || !world.FindNearest(position, kPlaceExtents, p, &ref)) {
        Unplace();
        wantsPlan_ = unfinished;
        return false;
    }
    corridor_->footing = ref;
    corridor_->corners.clear();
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
    corridor_->footing = 0;
    corridor_->corners.clear();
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
    corridor_->corners.clear();
}

void NavMover::SetStopped(bool value) {
    stopped_ = value;
    if (value) {
        velocity_ = Vector3(0);
        currentSpeed_ = 0;
    }
}

// The web planner hands over only the end; the corners are found from where the mover stands.
void NavMover::ApplyPath(NavWorld& world, const NavPolyRef*, int, Vector3 end, bool truncated) {
    NavPath path;
    if (!world.CalculatePath(position_, end, path) || path.corners.empty()) {
        FailPath();
        return;
    }
    corridor_->corners.assign(path.corners.begin() + 1, path.corners.end());
    if (corridor_->corners.empty()) corridor_->corners.push_back(path.corners.back());
    // The destination stays the one asked for, as on the desktop: a path that ends short of it
    // (no way there yet) is planned toward it again when the mesh changes, and so takes the
    // way a floor switched on has opened.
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
    corridor_->corners.clear();
    if (truncated_) wantsPlan_ = true;
    truncated_ = false;
}

void NavMover::Step(NavWorld& world, const NavMotion& motion, float dt) {
    if (dt <= 0) return;
    const float maxSpeed = std::max(0.0f, motion.speed);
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
    remainingValid_ = false;
    std::vector<Vector3>& corners = corridor_->corners;
    float along = 0;
    Vector3 prev = position_;
    for (const Vector3& c : corners) {
        along += Magnitude(c - prev);
        prev = c;
    }
    const float toStop = along - std::max(0.0f, motion.stoppingDistance);
    if (toStop <= kArriveDistance) {
        Arrive(along);
        return;
    }
    const float accel = std::max(0.0f, motion.acceleration);
    float desired = maxSpeed;
    if (motion.autoBraking) desired = std::min(desired, std::sqrt(2.0f * accel * toStop));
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
    Vector3 p = position_, heading(0);
    std::size_t passed = 0;
    for (; passed < corners.size() && left > 0;) {
        const Vector3 seg = corners[passed] - p;
        const float d = Magnitude(seg);
        if (d < 1e-6f) {
            ++passed;
            continue;
        }
        if (heading == Vector3(0)) heading = seg / d;
        if (left < d) {
            p += seg * (left / d);
            left = 0;
            break;
        }
        p = corners[passed++];
        left -= d;
    }
    // The end stays in the list until arrival: it is what the distance left is measured to.
    if (passed >= corners.size()) passed = corners.size() - 1;
    corners.erase(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(passed));
    position_ = p;
    if (arriving) {
        Arrive(std::max(0.0f, motion.stoppingDistance));
        return;
    }
    velocity_ = heading * currentSpeed_;
}

float NavMover::RemainingDistance(NavWorld&) const {
    if (!placed_) return 0;
    if (!hasPath_) return leftAtArrival_;
    if (remainingValid_) return remainingCache_;
    float total = 0;
    Vector3 prev = position_;
    for (const Vector3& c : corridor_->corners) {
        total += Magnitude(c - prev);
        prev = c;
    }
    remainingCache_ = total;
    remainingValid_ = true;
    return total;
}

void NavMover::OnMeshChanged(NavWorld& world) {
    if (!placed_) return;
    remainingValid_ = false;
    // An obstacle may now stand on the way, or under the mover: stand on what is there now and
    // find the way again.
    Vector3 p;
    NavPolyRef ref = 0;
    if (!world.FindNearest(position_, kPlaceExtents, p, &ref) &&
        !world.FindNearestAnywhere(position_, p, &ref)) {
        const bool unfinished = hasPath_ || wantsPlan_;
        Unplace();
        wantsPlan_ = unfinished;
        return;
    }
    corridor_->footing = ref;
    position_ = p;
    if (hasPath_) {
        hasPath_ = false;
        corridor_->corners.clear();
        wantsPlan_ = true;
    }
}

bool NavMover::OnTilesRebuilt(NavWorld& world) {
    if (!placed_) return true;
    Vector3 p;
    NavPolyRef ref = 0;
    if (!world.FindNearest(position_, kPlaceExtents, p, &ref)) return false;
    const bool unfinished = hasPath_ || wantsPlan_;
    corridor_->footing = ref;
    hasPath_ = false;
    corridor_->corners.clear();
    wantsPlan_ = unfinished;
    return true;
}

// The desktop's corner look-ahead and shortcuts work on Detour's corridor; here the path's
// corners are already the straight path.
int NavMover::Ahead(NavWorld&) const { return 0; }
int NavMover::SteerCorners(NavWorld&, float*, unsigned char*, NavPolyRef*) const { return 0; }
void NavMover::EnterAt(NavPolyRef) {}
bool NavMover::Shortcut(NavWorld&, const float*) { return false; }
void NavMover::KeepAhead(NavWorld&) const {}
bool NavMover::StillAhead(NavWorld&, const float*, float*, bool&) const { return false; }

}  // namespace engine

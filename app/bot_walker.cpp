#include "app/bot_walker.hpp"

#include <algorithm>
#include <cmath>

#include "engine/nav/navmesh.hpp"
#include "engine/ui/joystick.hpp"

namespace cafe::app {

using namespace engine;

namespace {

// Paths are asked for again this often while walking (frames), in case the player drifted.
constexpr int kReplanFrames = 20;
// A goal this much farther than the last one is a new goal.
constexpr float kSameGoal = 0.05f;
// Corners nearer than this are behind the player already.
constexpr float kCornerReached = 0.25f;

float Flat(Vector3 v) { return std::hypot(v.x, v.z); }

}  // namespace

bool BotWalker::Toward(Vector3 from, Vector3 goal, float tolerance) {
    if (Flat(goal - goal_) > kSameGoal) {
        goal_ = goal;
        replanIn_ = 0;
        framesOnGoal_ = 0;
    }
    ++framesOnGoal_;
    const float left = Flat(goal - from);
    if (left <= tolerance) {
        Stop();
        return true;
    }
    const Vector3 corner = NextCorner(from, goal);
    Vector3 way = corner - from;
    way.y = 0;
    const float length = Flat(way);
    if (length < 1e-4f) {
        Stop();
        return false;
    }
    // Near the goal the stick is pushed only as far as the goal lies, so that the player's
    // destination is the goal itself and not a stick's length past it.
    const float push = std::min(1.0f, std::max(left, 0.05f) / stickReach_);
    const float scale = (Flat(corner - goal) < 1e-3f ? push : 1.0f) / length;
    Joystick::SetHeld({way.x * scale, way.z * scale});
    return false;
}

void BotWalker::Stop() { Joystick::SetHeld({0, 0}); }

Vector3 BotWalker::NextCorner(Vector3 from, Vector3 goal) {
    if (--replanIn_ <= 0) {
        replanIn_ = kReplanFrames;
        if (!NavMesh::CalculatePath(from, goal, path_)) path_.Clear();
        corner_ = 1;  // the first corner is where the player stands
    }
    const auto& corners = path_.corners;
    while (corner_ + 1 < corners.size() && Flat(corners[corner_] - from) < kCornerReached)
        ++corner_;
    // The path's last corner stands for the goal itself (the nearest point of the mesh).
    if (corner_ + 1 >= corners.size()) return goal;
    return corners[corner_];
}

}  // namespace cafe::app

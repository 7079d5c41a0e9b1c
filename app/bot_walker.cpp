#include "app/bot_walker.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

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
// Room left between the body and an avoided zone when going round its corner: more than the
// corner is cut by (a corner counts as passed kCornerReached before it), or the body grazes the
// zone's corner on the way.
constexpr float kClearance = 0.35f;
// A detour corner must lie this close to the navigation mesh (horizontally) to be walkable.
constexpr float kOnMesh = 0.15f;
// Corners one path may gain from detours, so that areas side by side cannot loop.
constexpr std::size_t kMaxDetourCorners = 8;

float Flat(Vector3 v) { return std::hypot(v.x, v.z); }

struct Rect {
    float x0, z0, x1, z1;
};

Rect Grown(const FloorArea& a, float by) {
    return {a.minX - by, a.minZ - by, a.maxX + by, a.maxZ + by};
}

// Whether the leg from a to b passes through the inside of r; running along its edge or
// touching a corner is not crossing (Liang-Barsky clipping on X and Z).
bool Crosses(Vector3 a, Vector3 b, const Rect& r) {
    const float from[2] = {a.x, a.z};
    const float step[2] = {b.x - a.x, b.z - a.z};
    const float lo[2] = {r.x0, r.z0};
    const float hi[2] = {r.x1, r.z1};
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 2; ++k) {
        if (std::abs(step[k]) < 1e-6f) {
            if (from[k] <= lo[k] || from[k] >= hi[k]) return false;
            continue;
        }
        float ta = (lo[k] - from[k]) / step[k];
        float tb = (hi[k] - from[k]) / step[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 >= t1) return false;
    }
    return (t1 - t0) * Flat(b - a) > 1e-3f;
}

float Length(Vector3 a, const std::vector<Vector3>& way, Vector3 b) {
    float sum = 0;
    Vector3 at = a;
    for (Vector3 c : way) {
        sum += Flat(c - at);
        at = c;
    }
    return sum + Flat(b - at);
}

// The shortest way from a to b round the corners of `area` (one corner, or two beside each
// other) that stays out of it and on walkable floor; false when there is none.
bool Around(Vector3 a, Vector3 b, const FloorArea& area, float margin, std::vector<Vector3>& way) {
    const Rect inside = Grown(area, margin);
    const Rect out = Grown(area, margin + kClearance);
    const float y = a.y;
    std::array<Vector3, 4> corner = {Vector3(out.x0, y, out.z0), Vector3(out.x1, y, out.z0),
                                     Vector3(out.x1, y, out.z1), Vector3(out.x0, y, out.z1)};
    std::array<bool, 4> walkable{};
    for (std::size_t k = 0; k < corner.size(); ++k) {
        Vector3 hit;
        walkable[k] =
            NavMesh::SamplePosition(corner[k], 1.0f, hit) && Flat(hit - corner[k]) <= kOnMesh;
        if (walkable[k]) corner[k].y = hit.y;
    }
    auto clear = [&inside](const std::vector<Vector3>& legs) {
        for (std::size_t i = 0; i + 1 < legs.size(); ++i)
            if (Crosses(legs[i], legs[i + 1], inside)) return false;
        return true;
    };
    float best = 1e30f;
    bool found = false;
    auto consider = [&](std::vector<Vector3> candidate) {
        std::vector<Vector3> legs = {a};
        legs.insert(legs.end(), candidate.begin(), candidate.end());
        legs.push_back(b);
        const float length = Length(a, candidate, b);
        if (length < best && clear(legs)) {
            best = length;
            way = std::move(candidate);
            found = true;
        }
    };
    for (std::size_t k = 0; k < 4; ++k) {
        if (!walkable[k]) continue;
        consider({corner[k]});
        for (std::size_t next : {(k + 1) % 4, (k + 3) % 4})
            if (walkable[next]) consider({corner[k], corner[next]});
    }
    return found;
}

}  // namespace

bool FloorArea::Contains(Vector3 p, float margin) const {
    return p.x > minX - margin && p.x < maxX + margin && p.z > minZ - margin && p.z < maxZ + margin;
}

void BotWalker::Detour(std::vector<Vector3>& corners, const std::vector<FloorArea>& avoid,
                       float margin) {
    if (corners.size() < 2 || avoid.empty()) return;
    const Vector3 start = corners.front();
    const Vector3 end = corners.back();
    std::size_t added = 0;
    for (std::size_t i = 0; i + 1 < corners.size() && added < kMaxDetourCorners;) {
        bool changed = false;
        for (const FloorArea& area : avoid) {
            if (area.Contains(start, margin) || area.Contains(end, margin)) continue;
            if (!Crosses(corners[i], corners[i + 1], Grown(area, margin))) continue;
            std::vector<Vector3> way;
            if (!Around(corners[i], corners[i + 1], area, margin, way)) continue;
            corners.insert(corners.begin() + static_cast<std::ptrdiff_t>(i) + 1, way.begin(),
                           way.end());
            added += way.size();
            changed = true;
            break;
        }
        // The new first leg is checked again against the other areas.
        if (!changed) ++i;
    }
}

bool BotWalker::Toward(Vector3 from, Vector3 goal, float tolerance,
                       const std::vector<FloorArea>& avoid) {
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
    const Vector3 corner = NextCorner(from, goal, avoid);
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

Vector3 BotWalker::NextCorner(Vector3 from, Vector3 goal, const std::vector<FloorArea>& avoid) {
    if (--replanIn_ <= 0) {
        replanIn_ = kReplanFrames;
        if (NavMesh::CalculatePath(from, goal, path_))
            Detour(path_.corners, avoid, body_);
        else
            path_.Clear();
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

#pragma once
// The tween starters: each starts one tween on an object's transform (or rigid body) in the
// object's scene and returns its handle. The tween takes its start from the object as it is
// now and first moves in the next frame.
//
//   tween::JumpLocal(item.transform(), {0, yTarget, 0}, jumpPower, 1, jumpDuration);
//   tween::MovePath(car, {p, p + 20.0f * fwd}, 7, {PathType::Linear, 10, true});
//
// All use the default ease (out-quad) unless the handle says otherwise. A starter on an
// object that is not in a scene (a template) starts nothing and returns an empty handle.
#include <functional>
#include <vector>

#include "engine/core/transform.hpp"
#include "engine/tween/path.hpp"
#include "engine/tween/tween.hpp"

namespace engine::tween {

struct PathOptions {
    PathType type = PathType::Linear;
    int resolution = 10;         // straight pieces per curved segment
    bool orientTopDown = false;  // turn to face along the path, in the horizontal plane
};

TweenHandle Move(Transform& t, Vector3 end, float duration);
TweenHandle MoveLocal(Transform& t, Vector3 end, float duration);
// A straight move with `jumps` hops of height `power` on the way.
TweenHandle Jump(Transform& t, Vector3 end, float power, int jumps, float duration);
TweenHandle JumpLocal(Transform& t, Vector3 localEnd, float power, int jumps, float duration);
// Turns the shortest way to the rotation of these Euler angles (degrees).
TweenHandle Rotate(Transform& t, Vector3 endEuler, float duration);
TweenHandle RotateLocal(Transform& t, Vector3 localEndEuler, float duration);
TweenHandle Scale(Transform& t, Vector3 localEnd, float duration);
// Local scale swings around its start by `punch` and comes back to exactly the start.
TweenHandle PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                       float elasticity = 1);
// Local position jolts around its start and comes back to exactly the start. `strength` is
// the largest distance per axis; `randomness` in degrees (0: straight back and forth).
TweenHandle ShakePosition(Transform& t, float duration, Vector3 strength, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
TweenHandle ShakePosition(Transform& t, float duration, float strength, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
// From the current position through the way-points (world, or local for MoveLocalPath).
TweenHandle MovePath(Transform& t, std::vector<Vector3> waypoints, float duration,
                     PathOptions options = {});
TweenHandle MoveLocalPath(Transform& t, std::vector<Vector3> localWaypoints, float duration,
                          PathOptions options = {});
// Any float: `set` receives the value each frame; the tween ends quietly with `owner`.
TweenHandle Float(Component& owner, float from, float to, float duration,
                  std::function<void(float)> set);

// ---- rigid bodies ----------------------------------------------------------------------

// How a tween moves an object through its rigid body: the body's MovePosition and, when it
// has one, MoveRotation. The final value is also put on the transform at once.
struct BodyLink {
    Transform* transform = nullptr;
    Object* body = nullptr;
    std::function<void(Vector3)> movePosition;
    std::function<void(Quaternion)> moveRotation;  // empty: rotations go to the transform
};

// A rigid body as the tween library sees it.
template <class Body>
concept MovableBody = requires(Body& b, Vector3 p) {
    b.MovePosition(p);
    b.transform();
};

template <MovableBody Body>
BodyLink LinkOf(Body& body) {
    BodyLink link;
    link.transform = &body.transform();
    link.body = &body;
    Ref<Body> ref(&body);
    link.movePosition = [ref](Vector3 p) {
        if (Body* b = ref.get()) b->MovePosition(p);
    };
    if constexpr (requires(Body & b, Quaternion q) { b.MoveRotation(q); }) {
        link.moveRotation = [ref](Quaternion q) {
            if (Body* b = ref.get()) b->MoveRotation(q);
        };
    }
    return link;
}

TweenHandle MoveBody(const BodyLink& body, Vector3 end, float duration);
TweenHandle JumpBody(const BodyLink& body, Vector3 end, float power, int jumps, float duration);
TweenHandle RotateBody(const BodyLink& body, Vector3 endEuler, float duration);
TweenHandle MoveBodyPath(const BodyLink& body, std::vector<Vector3> waypoints, float duration,
                         PathOptions options = {});

template <MovableBody Body>
TweenHandle MoveBody(Body& body, Vector3 end, float duration) {
    return MoveBody(LinkOf(body), end, duration);
}
template <MovableBody Body>
TweenHandle JumpBody(Body& body, Vector3 end, float power, int jumps, float duration) {
    return JumpBody(LinkOf(body), end, power, jumps, duration);
}
template <MovableBody Body>
TweenHandle RotateBody(Body& body, Vector3 endEuler, float duration) {
    return RotateBody(LinkOf(body), endEuler, duration);
}
template <MovableBody Body>
TweenHandle MoveBodyPath(Body& body, std::vector<Vector3> waypoints, float duration,
                         PathOptions options = {}) {
    return MoveBodyPath(LinkOf(body), std::move(waypoints), duration, options);
}

}  // namespace engine::tween

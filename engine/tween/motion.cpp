/*
 * Builds the tween for each starter and hands it to the scene's tween system. A starter wraps the
 * transform or body in channels, constructs the matching kind, and passes it to Start, which sets
 * the duration and adds it. Body starters first check their link, since the channel helpers
 * dereference it. The tween is constructed before Start looks for a scene, so the object's current
 * values are read, and a shake's random numbers drawn, even when nothing is started.
 */
#include "engine/tween/motion.hpp"

#include <memory>

#include "engine/core/log.hpp"
#include "engine/tween/kinds.hpp"
#include "engine/tween/tween_system.hpp"

namespace engine::tween {

using namespace tween_detail;

namespace {

// Hands a made tween to the scene's system; an object outside any scene starts nothing.
TweenHandle Start(Component& on, const std::shared_ptr<Tween>& tween, float duration) {
    TweenSystem* system = TweenSystem::For(on);
    if (!system) {
        Log::Line("tween: '" + on.gameObject().name + "' is not in a scene; nothing started");
        return {};
    }
    // Set before Add, so the system receives a tween that already knows its length.
    tween->duration = duration;
    return system->Add(tween);
}

// body and moveBody stay empty, which makes the channel write straight to the transform.
PositionChannel Position(Transform& t, Space space) {
    PositionChannel ch;
    ch.transform = Ref<Transform>(&t);
    ch.space = space;
    return ch;
}

RotationChannel Rotation(Transform& t, Space space) {
    RotationChannel ch;
    ch.transform = Ref<Transform>(&t);
    ch.space = space;
    return ch;
}

// World space, because the same point may go to the body or to the transform. Call only after
// Usable has accepted the link.
PositionChannel Position(const BodyLink& b) {
    PositionChannel ch = Position(*b.transform, Space::World);
    ch.body = Ref<Object>(b.body);
    ch.moveBody = b.movePosition;
    return ch;
}

RotationChannel Rotation(const BodyLink& b) {
    RotationChannel ch = Rotation(*b.transform, Space::World);
    // The body is linked only together with its turn function. Without one, rotations are written
    // to the transform and the channel's life depends on the transform alone.
    if (b.moveRotation) {
        ch.body = Ref<Object>(b.body);
        ch.turnBody = b.moveRotation;
    }
    return ch;
}

// moveRotation isn't required, as rotations can fall back to the transform; movePosition is, even
// for a tween that only rotates.
bool Usable(const BodyLink& b) {
    if (b.transform && b.body && b.movePosition) return true;
    Log::Line("tween: a rigid-body tween was asked for without a body; nothing started");
    return false;
}

}  // namespace

TweenHandle Move(Transform& t, Vector3 end, float duration) {
    return Start(t, std::make_shared<MoveTween>(Position(t, Space::World), end), duration);
}

TweenHandle MoveLocal(Transform& t, Vector3 end, float duration) {
    return Start(t, std::make_shared<MoveTween>(Position(t, Space::Local), end), duration);
}

TweenHandle Jump(Transform& t, Vector3 end, float power, int jumps, float duration) {
    return Start(t, std::make_shared<JumpTween>(Position(t, Space::World), end, power, jumps),
                 duration);
}

TweenHandle JumpLocal(Transform& t, Vector3 localEnd, float power, int jumps, float duration) {
    return Start(t, std::make_shared<JumpTween>(Position(t, Space::Local), localEnd, power, jumps),
                 duration);
}

// The angles become a quaternion, which keeps no count of turns: from 0 to 270 degrees about one
// axis goes 90 degrees the other way, and a full 360 doesn't turn at all.
TweenHandle Rotate(Transform& t, Vector3 endEuler, float duration) {
    return Start(t, std::make_shared<RotateTween>(Rotation(t, Space::World), FromEuler(endEuler)),
                 duration);
}

TweenHandle RotateLocal(Transform& t, Vector3 localEndEuler, float duration) {
    return Start(t,
                 std::make_shared<RotateTween>(Rotation(t, Space::Local), FromEuler(localEndEuler)),
                 duration);
}

TweenHandle Scale(Transform& t, Vector3 localEnd, float duration) {
    return Start(t, std::make_shared<ScaleTween>(t, localEnd), duration);
}

TweenHandle PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Start(t, std::make_shared<PunchScaleTween>(t, punch, vibrato, elasticity), duration);
}

// The duration is used twice: the tween needs it at construction to count its jolts, and Start
// sets it as the playing time.
TweenHandle ShakePosition(Transform& t, float duration, Vector3 strength, int vibrato,
                          float randomness, bool fadeOut) {
    return Start(t,
                 std::make_shared<ShakeTween>(t, duration, strength, vibrato, randomness, fadeOut),
                 duration);
}

TweenHandle ShakePosition(Transform& t, float duration, float strength, int vibrato,
                          float randomness, bool fadeOut) {
    // The explicit Vector3 puts the same strength on all three axes and selects the other
    // overload; passing the float on would call this function again.
    return ShakePosition(t, duration, Vector3(strength), vibrato, randomness, fadeOut);
}

// The current position is put in front of the way-points, so callers needn't include it. If they
// do, as with p and p + 20, the first piece has no length and is stepped over: halfway is still 10
// along.
TweenHandle MovePath(Transform& t, std::vector<Vector3> waypoints, float duration,
                     PathOptions options) {
    return Start(t,
                 std::make_shared<PathTween>(Position(t, Space::World), Rotation(t, Space::World),
                                             std::move(waypoints), options.type, options.resolution,
                                             options.orientTopDown),
                 duration);
}

TweenHandle MoveLocalPath(Transform& t, std::vector<Vector3> localWaypoints, float duration,
                          PathOptions options) {
    // Both channels are local, so the heading taken from local way-points is written in the same
    // space as they are.
    return Start(t,
                 std::make_shared<PathTween>(Position(t, Space::Local), Rotation(t, Space::Local),
                                             std::move(localWaypoints), options.type,
                                             options.resolution, options.orientTopDown),
                 duration);
}

// The owner serves twice: its scene runs the tween, and it is the tween's target.
TweenHandle Float(Component& owner, float from, float to, float duration,
                  std::function<void(float)> set) {
    return Start(owner, std::make_shared<FloatTween>(owner, from, to, std::move(set)), duration);
}

TweenHandle MoveBody(const BodyLink& body, Vector3 end, float duration) {
    // Must come before the dereference of body.transform below; a rejected link gives an empty
    // handle.
    if (!Usable(body)) return {};
    return Start(*body.transform, std::make_shared<MoveTween>(Position(body), end), duration);
}

TweenHandle JumpBody(const BodyLink& body, Vector3 end, float power, int jumps, float duration) {
    if (!Usable(body)) return {};
    // The hops are part of the point sent to the body, so the body is asked to rise and fall along
    // world Y.
    return Start(*body.transform, std::make_shared<JumpTween>(Position(body), end, power, jumps),
                 duration);
}

TweenHandle RotateBody(const BodyLink& body, Vector3 endEuler, float duration) {
    if (!Usable(body)) return {};
    return Start(*body.transform,
                 std::make_shared<RotateTween>(Rotation(body), FromEuler(endEuler)), duration);
}

TweenHandle MoveBodyPath(const BodyLink& body, std::vector<Vector3> waypoints, float duration,
                         PathOptions options) {
    if (!Usable(body)) return {};
    return Start(
        *body.transform,
        std::make_shared<PathTween>(Position(body), Rotation(body), std::move(waypoints),
                                    options.type, options.resolution, options.orientTopDown),
        duration);
}

}  // namespace engine::tween

/*
 * Turns progress into values on an object: each tween records its start when it is constructed,
 * Apply writes a blend for the current progress, and ApplyExact writes a stored end so that
 * rounding leaves no trace. Position and rotation go through channels, which choose between the
 * transform and a rigid body; scale, punch and shake write the transform directly. In Apply, t is
 * raw time and e the eased progress, and each kind uses whichever suits its motion.
 */
#include "engine/tween/kinds.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/random.hpp"

namespace engine::tween_detail {

namespace {
constexpr float kPi = 3.14159265358979f;

// e may pass 1 under an overshooting ease: from 0 to 10 with e 1.1 gives 11.
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float e) { return a + (b - a) * e; }
}  // namespace

// ---- channels -------------------------------------------------------------------------

Vector3 PositionChannel::Get() const {
    Transform* t = transform.get();
    if (!t) return Vector3(0);
    return space == Space::Local ? t->localPosition() : t->position();
}

// A live body takes the point first, and an ordinary step ends there, leaving the transform to the
// body. An exact step goes on to write the transform too. The body receives p as it is, whatever
// `space` says, so a channel with a body must be a world one.
void PositionChannel::Set(Vector3 p, bool exact) const {
    Transform* t = transform.get();
    if (!t) return;
    if (moveBody && body) {
        moveBody(p);
        if (!exact) return;
    }
    if (space == Space::Local)
        t->set_localPosition(p);
    else
        t->set_position(p);
}

Quaternion RotationChannel::Get() const {
    Transform* t = transform.get();
    if (!t) return Identity();
    return space == Space::Local ? t->localRotation() : t->rotation();
}

void RotationChannel::Set(Quaternion q, bool exact) const {
    Transform* t = transform.get();
    if (!t) return;
    if (turnBody && body) {
        turnBody(q);
        if (!exact) return;
    }
    if (space == Space::Local)
        t->set_localRotation(q);
    else
        t->set_rotation(q);
}

// ---- move, jump -----------------------------------------------------------------------

MoveTween::MoveTween(PositionChannel ch, Vector3 to) : ch_(std::move(ch)), to_(to) {
    // Read from ch_, because the parameter has already been moved from.
    target = Ref<Object>(ch_.transform.get());
    from_ = ch_.Get();
}

void MoveTween::Apply(float, float e) { ch_.Set(LerpUnclamped(from_, to_, e)); }

void MoveTween::ApplyExact(bool atEnd) { ch_.Set(atEnd ? to_ : from_, true); }

JumpTween::JumpTween(PositionChannel ch, Vector3 to, float power, int jumps)
    : ch_(std::move(ch)), to_(to), power_(power), jumps_(std::max(1, jumps)) {
    target = Ref<Object>(ch_.transform.get());
    from_ = ch_.Get();
}

// The hop height follows raw t while the ground point follows e. With 2 jumps, t 0.25 gives hop
// 0.5 and s 0.5, so the full power is added; t 0.5 gives s 0, a landing between the hops.
void JumpTween::Apply(float t, float e) {
    Vector3 p = LerpUnclamped(from_, to_, e);
    float hop = t * static_cast<float>(jumps_);
    float s = hop - std::floor(hop);
    p.y += power_ * 4.0f * s * (1.0f - s);
    ch_.Set(p);
}

void JumpTween::ApplyExact(bool atEnd) { ch_.Set(atEnd ? to_ : from_, true); }

// ---- rotate, scale --------------------------------------------------------------------

RotateTween::RotateTween(RotationChannel ch, Quaternion to)
    : ch_(std::move(ch)), to_(to), end_(to) {
    target = Ref<Object>(ch_.transform.get());
    from_ = ch_.Get();
    // The same rotation has two quaternions; turning toward the nearer one is the short way.
    if (glm::dot(from_, to_) < 0) to_ = -to_;
}

void RotateTween::Apply(float, float e) {
    // Slerp between close rotations falls back to a plain mix; keep the result unit length.
    ch_.Set(glm::normalize(glm::slerp(from_, to_, e)));
}

// Uses end_ rather than to_, so the rotation written has the signs that were asked for.
void RotateTween::ApplyExact(bool atEnd) { ch_.Set(atEnd ? end_ : from_, true); }

ScaleTween::ScaleTween(Transform& t, Vector3 to) : transform_(&t), to_(to) {
    target = Ref<Object>(&t);
    from_ = t.localScale();
}

void ScaleTween::Apply(float, float e) {
    if (Transform* t = transform_.get()) t->set_localScale(LerpUnclamped(from_, to_, e));
}

void ScaleTween::ApplyExact(bool atEnd) {
    if (Transform* t = transform_.get()) t->set_localScale(atEnd ? to_ : from_);
}

// ---- punch, shake ---------------------------------------------------------------------

PunchScaleTween::PunchScaleTween(Transform& t, Vector3 punch, int vibrato, float elasticity)
    : transform_(&t), punch_(punch), vibrato_(vibrato), elasticity_(elasticity) {
    target = Ref<Object>(&t);
    origin_ = t.localScale();
}

// With vibrato 1 and elasticity 0.5, t 0.25 gives 1 x 0.75 = 0.75, and t 0.75 gives -0.5 x 0.25 =
// -0.125.
float PunchScaleTween::Swing(float t, int vibrato, float elasticity) {
    t = std::clamp(t, 0.0f, 1.0f);
    // No vibrato: one swing out and back. Otherwise `vibrato` full swings.
    float wave =
        vibrato < 1 ? std::sin(kPi * t) : std::sin(2.0f * kPi * static_cast<float>(vibrato) * t);
    if (wave < 0) wave *= std::clamp(elasticity, 0.0f, 1.0f);
    return wave * (1.0f - t);
}

void PunchScaleTween::Apply(float t, float) {
    if (Transform* tr = transform_.get())
        tr->set_localScale(origin_ + punch_ * Swing(t, vibrato_, elasticity_));
}

void PunchScaleTween::ApplyExact(bool) {
    // A punch starts and ends at the start.
    if (Transform* tr = transform_.get()) tr->set_localScale(origin_);
}

namespace {
// A point of the cube -1..1, drawn x, then y, then z: the order of the draws in one expression
// is up to the compiler, and a seed must give the same shake whichever compiler built the game.
Vector3 InCube(Random& rng) {
    const float x = rng.Float(-1, 1);
    const float y = rng.Float(-1, 1);
    const float z = rng.Float(-1, 1);
    return {x, y, z};
}
}  // namespace

// All random draws happen here and the offsets are kept, so Apply can be called for any t, in any
// order, and trace the same shake.
ShakeTween::ShakeTween(Transform& t, float duration, Vector3 strength, int vibrato,
                       float randomness, bool fadeOut)
    : transform_(&t) {
    target = Ref<Object>(&t);
    origin_ = t.localPosition();
    Random& rng = Random::Get();
    // Vibrato 10 over 0.5 seconds makes 5 jolts: a zero, four offsets and a closing zero. With a
    // count of 1 the loop adds nothing and the object stays at its start.
    const int jolts =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    offsets_.push_back(Vector3(0));
    Vector3 dir = Normalized(InCube(rng));
    if (Magnitude(dir) == 0) dir = vec::up;
    for (int i = 1; i < jolts; ++i) {
        if (i > 1) {
            // Roughly back the other way, turned about an axis across it by up to `randomness`.
            Vector3 axis = glm::cross(dir, InCube(rng));
            // A draw nearly parallel to dir leaves no usable axis. Up replaces it unless dir is
            // itself close to vertical, where that cross product would vanish as well.
            if (Magnitude(axis) < 1e-4f)
                axis = glm::cross(dir, std::abs(dir.y) < 0.9f ? vec::up : vec::right);
            dir = AngleAxis(rng.Float(-randomness, randomness), axis) * -dir;
        }
        // With 5 jolts the fades are 0.8, 0.6, 0.4 and 0.2.
        float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(jolts) : 1.0f;
        offsets_.push_back(dir * strength * fade);
    }
    offsets_.push_back(Vector3(0));
}

// Follows raw t, so the ease has no effect on a shake; the jolts are evenly spaced in time.
void ShakeTween::Apply(float t, float) {
    Transform* tr = transform_.get();
    if (!tr) return;
    const float pieces = static_cast<float>(offsets_.size() - 1);
    float x = std::clamp(t, 0.0f, 1.0f) * pieces;
    // The cap keeps i + 1 inside the list at t 1: with 6 offsets x is 5, i becomes 4 and f is 1,
    // which lands on the closing zero. The constructor stores at least two offsets, so the
    // subtraction can't wrap.
    std::size_t i = std::min(static_cast<std::size_t>(x), offsets_.size() - 2);
    float f = x - static_cast<float>(i);
    tr->set_localPosition(origin_ + LerpUnclamped(offsets_[i], offsets_[i + 1], f));
}

void ShakeTween::ApplyExact(bool) {
    if (Transform* tr = transform_.get()) tr->set_localPosition(origin_);
}

// ---- path, value ----------------------------------------------------------------------

namespace {
std::vector<Vector3> WithStart(Vector3 start, std::vector<Vector3> waypoints) {
    waypoints.insert(waypoints.begin(), start);
    return waypoints;
}
}  // namespace

// path_ reads its first point through ch_, so ch_ must stay declared before path_ in the class:
// members are initialized in declaration order.
PathTween::PathTween(PositionChannel ch, RotationChannel turn, std::vector<Vector3> waypoints,
                     PathType type, int resolution, bool orientTopDown)
    : ch_(std::move(ch)),
      turn_(std::move(turn)),
      path_(WithStart(ch_.Get(), std::move(waypoints)), type, resolution),
      orient_(orientTopDown) {
    target = Ref<Object>(ch_.transform.get());
}

void PathTween::Orient(float e) {
    if (!orient_) return;
    Vector3 d = path_.DirectionAt(e);
    d.y = 0;  // top-down: the object turns in the horizontal plane only
    // A stretch going straight up or down has no horizontal heading; the object keeps the one it
    // has.
    if (Magnitude(d) < 1e-6f) return;
    turn_.Set(LookRotation(Normalized(d), vec::up));
}

void PathTween::Apply(float, float e) {
    // PointAt holds at the last point for e above 1, so an overshooting ease waits at the end
    // instead of running past it.
    ch_.Set(path_.PointAt(e));
    Orient(e);
}

void PathTween::ApplyExact(bool atEnd) {
    ch_.Set(path_.PointAt(atEnd ? 1.0f : 0.0f), true);
    // Repeats Orient's steps with the exact flag, which puts the final heading on the transform
    // even when a body does the turning.
    if (orient_) {
        Vector3 d = path_.DirectionAt(atEnd ? 1.0f : 0.0f);
        d.y = 0;
        if (Magnitude(d) >= 1e-6f) turn_.Set(LookRotation(Normalized(d), vec::up), true);
    }
}

// The owner only becomes the target; the value goes nowhere but to `set`, and an empty `set` is
// skipped.
FloatTween::FloatTween(Object& owner, float from, float to, std::function<void(float)> set)
    : from_(from), to_(to), set_(std::move(set)) {
    target = Ref<Object>(&owner);
}

void FloatTween::Apply(float, float e) {
    if (set_) set_(from_ + (to_ - from_) * e);
}

void FloatTween::ApplyExact(bool atEnd) {
    if (set_) set_(atEnd ? to_ : from_);
}

}  // namespace engine::tween_detail

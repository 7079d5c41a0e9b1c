#pragma once
// The kinds of tween the starters in motion.hpp make: each holds where it reads and writes
// (a channel), its start and end, and writes the value for a progress. Internal to the library.
#include <functional>
#include <vector>

#include "engine/core/transform.hpp"
#include "engine/tween/path.hpp"
#include "engine/tween/tween.hpp"

namespace engine::tween_detail {

enum class Space { World, Local };

// An object's position, written straight to its transform (world or local) or, for an object
// moved by its rigid body, through the body (world space).
struct PositionChannel {
    Ref<Transform> transform;
    Space space = Space::World;
    Ref<Object> body;
    std::function<void(Vector3)> moveBody;

    bool alive() const { return transform && (!moveBody || body); }
    Vector3 Get() const;
    // `exact`: the tween's final value, also put on the transform at once (a body would
    // otherwise reach it only at its next physics step).
    void Set(Vector3 p, bool exact = false) const;
};

// An object's rotation, like PositionChannel.
struct RotationChannel {
    Ref<Transform> transform;
    Space space = Space::World;
    Ref<Object> body;
    std::function<void(Quaternion)> turnBody;

    bool alive() const { return transform && (!turnBody || body); }
    Quaternion Get() const;
    void Set(Quaternion q, bool exact = false) const;
};

class MoveTween final : public Tween {
  public:
    MoveTween(PositionChannel ch, Vector3 to);
    void Apply(float t, float e) override;
    void ApplyExact(bool atEnd) override;
    bool TargetAlive() const override { return ch_.alive(); }

  private:
    PositionChannel ch_;
    Vector3 from_, to_;
};

// The straight move plus `jumps` hops of height `power` on Y; the hops follow time
// linearly (a parabola each) while the straight part follows the ease.
class JumpTween final : public Tween {
  public:
    JumpTween(PositionChannel ch, Vector3 to, float power, int jumps);
    void Apply(float t, float e) override;
    void ApplyExact(bool atEnd) override;
    bool TargetAlive() const override { return ch_.alive(); }

  private:
    PositionChannel ch_;
    Vector3 from_, to_;
    float power_;
    int jumps_;
};

// Turns the shortest way from the current rotation to the target.
class RotateTween final : public Tween {
  public:
    RotateTween(RotationChannel ch, Quaternion to);
    void Apply(float t, float e) override;
    void ApplyExact(bool atEnd) override;
    bool TargetAlive() const override { return ch_.alive(); }

  private:
    RotationChannel ch_;
    Quaternion from_, to_;
    Quaternion end_;  // as asked for: to_ may be its negation, the same turn the short way
};

class ScaleTween final : public Tween {
  public:
    ScaleTween(Transform& t, Vector3 to);
    void Apply(float t, float e) override;
    void ApplyExact(bool atEnd) override;

  private:
    Ref<Transform> transform_;
    Vector3 from_, to_;
};

// Local scale = start + punch x a swing that dies away: `vibrato` swings over the duration,
// the backward halves shrunk by `elasticity` (0: never below the start). Ends at the start.
class PunchScaleTween final : public Tween {
  public:
    PunchScaleTween(Transform& t, Vector3 punch, int vibrato, float elasticity);
    void Apply(float t, float e) override;
    void ApplyExact(bool atEnd) override;

    // The swing factor at progress t (0 at both ends), for tests and the authored animation.
    static float Swing(float t, int vibrato, float elasticity);

  private:
    Ref<Transform> transform_;
    Vector3 origin_, punch_;
    int vibrato_;
    float elasticity_;
};

// Local position jolted between random points around the start: about vibrato x duration
// jolts, each turning from the last one's opposite by up to `randomness` degrees, shrinking
// to nothing when fading out. Ends at the start.
class ShakeTween final : public Tween {
  public:
    ShakeTween(Transform& t, float duration, Vector3 strength, int vibrato, float randomness,
               bool fadeOut);
    void Apply(float t, float e) override;
    void ApplyExact(bool atEnd) override;
    const std::vector<Vector3>& offsets() const { return offsets_; }

  private:
    Ref<Transform> transform_;
    Vector3 origin_;
    std::vector<Vector3> offsets_;  // first and last are zero
};

class PathTween final : public Tween {
  public:
    PathTween(PositionChannel ch, RotationChannel turn, std::vector<Vector3> waypoints,
              PathType type, int resolution, bool orientTopDown);
    void Apply(float t, float e) override;
    void ApplyExact(bool atEnd) override;
    bool TargetAlive() const override { return ch_.alive(); }
    const Path& path() const { return path_; }

  private:
    void Orient(float e);
    PositionChannel ch_;
    RotationChannel turn_;
    Path path_;
    bool orient_;
};

class FloatTween final : public Tween {
  public:
    FloatTween(Object& owner, float from, float to, std::function<void(float)> set);
    void Apply(float t, float e) override;
    void ApplyExact(bool atEnd) override;

  private:
    float from_, to_;
    std::function<void(float)> set_;
};

}  // namespace engine::tween_detail

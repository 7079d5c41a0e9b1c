#pragma once
// Tween: one running change of a value over time (a move, a jump, a punch...), and
// TweenHandle, the caller's view of it. Tweens live in their scene's TweenSystem, which
// advances them once per frame in scaled time; a tween whose target is destroyed ends quietly.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/ease.hpp"

namespace engine {

enum class LoopType {
    Restart,  // each loop runs from the start to the end again
    Yoyo,     // every second loop runs back from the end to the start
};

class Tween {
  public:
    Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween() = default;

    // Writes the value at raw progress t (0..1 within the current loop) and eased progress e
    // (the ease applied to t; may leave 0..1 for easings that overshoot).
    virtual void Apply(float t, float e) = 0;
    // Writes the exact start value (atEnd false) or the exact end value, never a value near it.
    virtual void ApplyExact(bool atEnd) = 0;
    // False once what the tween writes to is gone.
    virtual bool TargetAlive() const { return static_cast<bool>(target); }

    // The whole run: duration times loops (infinite for loops < 0).
    double totalDuration() const;
    // Where the last loop leaves the value: the end, or the start for an even count of yoyo loops.
    bool endsAtEnd() const;

    // Ends the tween now: with `complete`, at its final value and with its callback.
    void Kill(bool complete);

    Ref<Object> target;  // the transform or component written; also the key of KillAll
    float duration = 0;
    Ease ease = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;

    // Kept by the TweenSystem.
    double startTime = 0;          // scaled game time when the tween was made
    std::uint64_t startFrame = 0;  // a tween does not advance in the frame it was made in
    double lastElapsed = 0;
    bool finished = false;
};

// A caller's handle: empty once the tween has ended, been killed or lost its target.
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

    bool active() const;
    explicit operator bool() const { return active(); }

    // Called once, right after the final value is written (not when killed or the target is
    // destroyed).
    TweenHandle& OnComplete(std::function<void()> callback);
    TweenHandle& SetEase(Ease ease);
    // loops < 0: runs until killed.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Ends it now; with `complete` it jumps to its final value and calls back.
    void Kill(bool complete = false);

    // Scaled seconds run so far (0 once ended) and the length of one loop.
    double elapsed() const;
    float duration() const;

  private:
    std::weak_ptr<Tween> tween_;
};

}  // namespace engine

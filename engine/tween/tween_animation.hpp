#pragma once
// TweenAnimation: a tween authored on an object in a scene or template (a pulse on a panel,
// a slide, a fade) that plays on start when `autoplay` is set and can be replayed from its
// start pose with Restart (the PlayFX helper does so each time it is enabled).
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

class TweenAnimation : public Behaviour {
  public:
    enum class Kind {
        Move,       // world position to endValue
        LocalMove,  // local position to endValue
        Scale,      // local scale to endValue
        Punch,      // local scale punched by endValue, back to where it was
        Rotate,     // local rotation to the Euler angles endValue
        Fade,       // the alpha of the object's "alpha" or "color" field to endAlpha
    };

    Kind kind = Kind::Scale;
    Ref<Transform> target;  // what moves; empty: this object
    Vector3 endValue{1, 1, 1};
    float endAlpha = 0;
    bool relative = false;  // endValue is added to the start pose (Move, LocalMove, Scale, Rotate)
    float duration = 1;
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: until stopped
    LoopType loopType = LoopType::Restart;
    int vibrato = 10;      // Punch
    float elasticity = 1;  // Punch
    bool autoplay = true;

    // Plays from the start pose unless it is playing already.
    void Play();
    // Stops the run in progress, puts the target back at the start pose and plays again.
    void Restart();
    // Stops where it is.
    void Stop();
    // Stops and puts the target back at the start pose.
    void Rewind();
    bool isPlaying() const { return run_.handle.active(); }

    void Start() override;
    void OnDisable() override;

  private:
    Transform& Target();
    // The start pose, taken the first time the animation plays.
    void CaptureStart();
    void PutAtStart();
    TweenHandle Begin();
    TweenHandle BeginFade(Transform& t);

    // Run-time state, never copied: a copy (Instantiate) is a new, idle animation.
    struct Run {
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
        bool captured = false;
        Vector3 position{0}, localPosition{0}, localScale{1};
        Quaternion localRotation{1, 0, 0, 0};
        float alpha = 1;
        TweenHandle handle;
    } run_;
};

}  // namespace engine

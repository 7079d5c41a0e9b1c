#pragma once
// TweenSystem: the scene's running tweens, advanced once per frame after the behaviours'
// Update and the routines resumed after it, in scaled time. Tweens run side by side in the
// order they were started: when two write the same value, the later one writes last. A tween
// runs on whether its object is active or not; it ends with its target's destruction.
#include <memory>
#include <vector>

#include "engine/core/system.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

class Component;
class Object;
class Scene;

class TweenSystem final : public SceneSystem {
  public:
    explicit TweenSystem(Scene& scene) : scene_(scene) {}
    ~TweenSystem() override;

    // After navigation agents (so a tween on an agent's object has the last word), before
    // animators.
    int order() const override { return 20; }
    void FrameStep(float delta) override;

    // Starts a made tween: it first advances in the next frame, by the game time passed since now.
    TweenHandle Add(const std::shared_ptr<Tween>& tween);

    // Ends every tween whose target is `target` (a transform or component); with `complete`
    // each jumps to its final value and calls back. Returns how many were running.
    int KillAll(const Object& target, bool complete = false);
    int CountOn(const Object& target) const;
    int activeCount() const;

    // The tween system of the scene `c` lives in; null for a template, which has no scene.
    static TweenSystem* For(const Component& c);

    Scene& scene() const { return scene_; }

  private:
    void Advance(Tween& tween, double elapsed);

    Scene& scene_;
    std::vector<std::shared_ptr<Tween>> tweens_;
    int depth_ = 0;  // > 0 while FrameStep walks the list: compaction waits
};

}  // namespace engine

#pragma once
// AnimationSystem: advances every enabled animator and legacy clip player of the scene once per
// frame, after the behaviours' Update (and after tweens), by the scaled frame time. ClipPlayer
// is what it advances: the common base of Animator and LegacyAnimation.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/system.hpp"

namespace engine {

class Scene;

class ClipPlayer : public Behaviour {
  public:
    ClipPlayer() = default;
    ClipPlayer(const ClipPlayer& other) : Behaviour(other) {}

    // One frame's advance by `dt` scaled seconds (before the player's own speed).
    virtual void Advance(float dt) = 0;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AnimationSystem;
    int slot_ = -1;  // place in the system's list while enabled
};

class AnimationSystem final : public SceneSystem {
  public:
    explicit AnimationSystem(Scene& scene) : scene_(scene) {}
    ~AnimationSystem() override;

    int order() const override { return 30; }
    void FrameStep(float delta) override;

    void Add(ClipPlayer& player);
    void Remove(ClipPlayer& player);
    int playerCount() const;

  private:
    void Compact();
    Scene& scene_;
    std::vector<Ref<ClipPlayer>> players_;
    bool stepping_ = false;
};

}  // namespace engine

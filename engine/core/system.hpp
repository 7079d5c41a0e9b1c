#pragma once
// A scene-wide system (physics, navigation, tweens, animation...) with steps at fixed points
// of the frame. A scene makes each kind on first use and destroys it with itself.
namespace engine {

class Scene;

class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    // Order among systems at the same point: lower first.
    virtual int order() const { return 0; }
    // Each physics step, before the behaviours' FixedUpdate.
    virtual void PhysicsStep(float /*fixedDelta*/) {}
    // Each frame, after the behaviours' Update and the routines resumed after it.
    virtual void FrameStep(float /*delta*/) {}
    // Each frame, after the behaviours' LateUpdate.
    virtual void LateStep(float /*delta*/) {}
};

}  // namespace engine

#pragma once
// CamController: the follow camera on the main camera. It keeps the horizontal offset it had
// from the player when the scene was made, eases toward its goal each frame after every other
// per-frame step, can be drawn a third of the way toward a second target, and stands still
// while the game is paused (time scale below 1).
//
// CamFadeTrigger, beside it on the camera with the camera's trigger volume: scenery on layer 9
// inside the volume (between the camera and the player) turns see-through, "ToTrans" on that
// scenery's animator. It is a component of its own so that it keeps fading while the mini-games
// switch the follow controller off.
//
// CamFraming, beside them: keeps the working area in view on any screen shape. The camera's
// authored field of view is for a reference shape (a 9:16 portrait phone); on a narrower
// screen (a 9:20 phone) the view widens so that it still spans the same width of the cafe,
// and on a wider one (3:4, a landscape window) it keeps its authored height and shows more to
// the sides. Its own component too, so that it also frames the mini-games' views.
#include "engine/core/component.hpp"
#include "engine/core/layer_mask.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace cafe {

class CamController : public engine::Behaviour {
  public:
    float xOffset = 0;                         // target's X minus the camera's X, taken on creation
    float zOffset = 0;                         // target's Z minus the camera's Z, taken on creation
    engine::Ref<engine::Transform> player;     // the follow target (the player's character)
    engine::Ref<engine::Transform> subTarget;  // draws the camera a third of the way toward it
    engine::Vector3 subVector{0, 0, 0};        // the goal from subTarget, kept from the last frame
    engine::LayerMask mask;                    // no step reads it
    float camSmooth = 0.9f;     // share of the remaining distance not covered in one frame
    float originSmooth = 0.9f;  // the resting value of camSmooth, copied at start

    // The camSmooth a sub-target sets; it stays until ResetSmooth.
    static constexpr float kSubTargetSmooth = 0.92f;
    // Eases camSmooth back to originSmooth over about a second of physics steps.
    void ResetSmooth();
    engine::Routine ResetSmoothRoutine();
    engine::Transform* GetTarget() const { return player.get(); }
    void SetTarget(engine::Transform* t);
    void SetSubTarget(engine::Transform* t);
    // Clears subTarget only when it is `t`.
    void ResetSubTarget(engine::Transform* t);
    // For content and scripts: the same with objects.
    void SetTargetObject(engine::GameObject* t);
    void SetSubTargetObject(engine::GameObject* t);
    void ResetSubTargetObject(engine::GameObject* t);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

  private:
    engine::RoutineId smoothing_ = 0;
};

class CamFraming : public engine::Behaviour {
  public:
    // Width over height of the screen the authored field of view is for; 0 frames nothing.
    float referenceAspect = 0;
    // The camera's vertical field of view on that screen, degrees; 0 takes the camera's own
    // on creation.
    float referenceFieldOfView = 0;

    // The widest vertical view framing asks for, degrees.
    static constexpr float kWidestView = 120.0f;
    // The vertical field of view that shows on a screen of `aspect` what the reference view
    // shows across (at most kWidestView).
    float FieldOfViewFor(float aspect) const;
    // Sets the camera's field of view for the screen as it now is.
    void Frame();

    void Awake() override;
    void LateUpdate() override;
};

class CamFadeTrigger : public engine::Behaviour {
  public:
    // The layer of scenery that turns see-through in front of the camera.
    static constexpr int kFadeLayer = 9;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace cafe

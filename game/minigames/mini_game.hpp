#pragma once
// MiniGame: the frame every station mini-game shares. Starting one flies the main camera to
// the station's close-up, hides the main user interface and the carried stack, shows the
// game's own canvas with its progress bar and parks the player beside the station; ending it
// flies the camera back to the pose saved at the first start and gives control back.
// Concrete games (cutting, slicing, bottle placing) override the virtual steps and call these.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class CanvasGroup;
class Image;
class ParticleEffect;
}  // namespace engine

namespace cafe {

class PlayerMovement;
class CamController;

class MiniGame : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> miniGameCanvas;  // the game's own UI, shown while it runs
    engine::Ref<engine::Image> progressBar;  // fill 0..1; its grandparent is the pulsing frame
    engine::Ref<engine::Transform> cameraPosition;    // the close-up pose
    engine::Ref<engine::GameObject> interactionZone;  // optional: set and hidden, no game starts
    float transitionDuration = 1;                     // each camera flight and each wait of the end
    float nearClipPlane = 3;                          // the camera's near clip during the close-up
    float originalNearClipPlane = 3;              // the camera's own near clip, restored at the end
    bool camIsMoving = false;                     // a camera flight runs
    engine::Ref<engine::GameObject> mainCanvas;   // the main UI (carries a canvas group)
    engine::Ref<engine::GameObject> savedCamera;  // the pose to return to; filled once only
    engine::Ref<engine::Transform> miniGameTrigger;  // the player waits one unit to its right
    engine::Ref<PlayerMovement> player;              // found at start on the money-flow object
    bool gameInProgress = false;  // from the start until the end sequence has finished
    bool cameraFlowIn = true;     // the start flies the camera to the close-up
    bool cameraFlowOut = true;    // the end flies it back and brings the main UI back
    engine::Ref<engine::ParticleEffect> successFX;  // optional: played when a game is won

    // The start-up step: finds the player and the main canvas, hides the game's canvas.
    void Start() override;

    // `playerCollider` is the object of the player asking to play. False when the game's
    // interaction zone is set and hidden.
    virtual bool Try_StartMiniGame(engine::GameObject& playerCollider);
    virtual void StartMiniGame();
    virtual void EndMiniGame();
    // For content and scripts (null: nothing happens).
    bool Try_StartMiniGameObject(engine::GameObject* playerCollider);

    // Animates the bar to `cur` in exactly ten frames, pulsing its frame if it rests.
    engine::Routine SetSliderValue(float cur);
    // Puts the bar back to empty.
    engine::Routine SetSliderValue();
    engine::Routine MoveCamera(engine::Vector3 targetPosition, engine::Vector3 targetRotation,
                               engine::Ref<engine::Transform> cam);
    // The end sequence: hides the canvas, gives the UI, the camera and the player back.
    // NOLINTNEXTLINE(bugprone-reserved-identifier): the name content and scripts call it by
    engine::Routine _EndMiniGame();

    void PlayWinFX();
    void SetInteractionZone(bool state);
    void SetMiniGameTrigger(engine::Transform* trigger);
    // For content and scripts.
    void SetMiniGameTriggerObject(engine::GameObject* trigger);

    // The pulse a resting bar frame gets when the bar moves.
    static constexpr float kBarPulse = 0.1f;
    static constexpr float kBarPulseDuration = 0.3f;
    // Frames the bar takes to reach a new value.
    static constexpr int kSliderFrames = 10;

  protected:
    // The main canvas's group, when there is one.
    engine::CanvasGroup* MainCanvasGroup() const;
    void SetMainCanvasAlpha(float alpha) const;
    // The carried stack among the children of `owner`, set visible or hidden.
    static void SetStackVisible(engine::GameObject& owner, bool state);
    // The follow controller on the main camera, switched on or off.
    static void SetCamFollow(bool state);

  private:
    void FindMainCanvas();
};

}  // namespace cafe

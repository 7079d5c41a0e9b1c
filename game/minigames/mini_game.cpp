/*
 * Carries a minigame from its trigger to its end: the camera flight to the close-up and back, the
 * swap of main and game UI, the hold on the player, and the progress bar. `StartMiniGame` sets the
 * scene, a derived game plays and fills the bar, then `EndMiniGame` starts the return and leaves
 * the timed part to `_EndMiniGame`. The saved camera pose and near clip plane are taken at the
 * start and used at the end, so a stage that flies the camera out without flying it in must be
 * given both beforehand. `gameInProgress` stays true until the last wait of `_EndMiniGame`, well
 * after `EndMiniGame` has returned.
 */
#include "game/minigames/mini_game.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/cues.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/core/tweens.hpp"
#include "game/economy/money_flow.hpp"
#include "game/minigames/mini_game_manager.hpp"

namespace cafe {

using namespace engine;

namespace {

// Climbs the parents from `object`; the root counts as being under itself.
bool IsUnder(const GameObject& object, const GameObject& root) {
    for (const GameObject* o = &object; o; o = o->parentObject())
        if (o == &root) return true;
    return false;
}

}  // namespace

void MiniGame::Start() {
    if (!player && MoneyFlow::Instance) {
        GameObject& playerObject = MoneyFlow::Instance->gameObject();
        player = playerObject.GetComponentInChildren<PlayerMovement>(true);
    }
    FindMainCanvas();
    if (miniGameCanvas) miniGameCanvas->SetActive(false);
}

// The main UI is the root screen canvas that carries a canvas group and is not this game's
// own; content may also name it.
void MiniGame::FindMainCanvas() {
    // A canvas already set is kept. Otherwise the first match wins, and with no match the main
    // UI's alpha is simply never changed.
    if (mainCanvas) return;
    Scene* scene = gameObject().scene();
    if (!scene) return;
    for (CanvasGroup* group : scene->FindObjectsOfType<CanvasGroup>(true)) {
        GameObject& object = group->gameObject();
        const Canvas* canvas = object.GetComponent<Canvas>();
        if (!canvas || !canvas->isScreenSpace() || object.parentObject()) continue;
        // The object has no parent by now, so this can match only when it is the game's own canvas
        // itself.
        if (miniGameCanvas && IsUnder(object, *miniGameCanvas)) continue;
        mainCanvas = &object;
        return;
    }
}

// `StartMiniGame` hides the zone, so another try is refused until something shows it again; a
// refusal also clears `gameInProgress`. With no zone set, the game always goes ahead. True means
// that `StartMiniGame` was called, and an override may still return early.
bool MiniGame::Try_StartMiniGame(GameObject& playerCollider) {
    if (interactionZone && !interactionZone->activeSelf()) {
        gameInProgress = false;
        return false;
    }
    StartMiniGame();
    SetStackVisible(playerCollider, false);
    return true;
}

// The form registered for calls by name: null gives false instead of a bad reference.
bool MiniGame::Try_StartMiniGameObject(GameObject* playerCollider) {
    return playerCollider && Try_StartMiniGame(*playerCollider);
}

void MiniGame::StartMiniGame() {
    gameInProgress = true;
    StartRoutine(SetSliderValue());
    SetInteractionZone(false);

    if (cameraFlowIn) {
        if (Camera* cam = Camera::main()) {
            Transform& camTransform = cam->transform();
            // The pose is stored once, on an empty object, and later games reuse it, so each
            // return flight goes to the pose of the first start.
            if (!savedCamera && gameObject().scene()) {
                GameObject& saved = gameObject().scene()->Create(name() + " SavedCamera");
                saved.transform().set_position(camTransform.position());
                saved.transform().set_eulerAngles(camTransform.eulerAngles());
                savedCamera = &saved;
            }
            // Must be read before the next line overwrites it, or the end would restore the
            // close-up's value.
            originalNearClipPlane = cam->nearClipPlane;
            cam->nearClipPlane = nearClipPlane;
            SetCamFollow(false);
            if (cameraPosition)
                StartRoutine(MoveCamera(cameraPosition->position(), cameraPosition->eulerAngles(),
                                        &camTransform));
        } else {
            Log::Line("MiniGame " + name() + ": no main camera to fly to the close-up");
        }
    }

    if (miniGameCanvas) miniGameCanvas->SetActive(true);
    // Only the alpha changes, so the main UI's objects stay active while they are invisible.
    SetMainCanvasAlpha(0);

    if (player) {
        // Player control stays off until `_EndMiniGame`. The walk goes to a point beside the
        // trigger: for an unrotated trigger at (4, 0, 2) that is (5, 0, 2).
        player->set_enabled(false);
        if (miniGameTrigger) player->GoTo(miniGameTrigger->position() + miniGameTrigger->right());
    }
}

// The arguments are taken by value because the routine outlives the call that started it. The wait
// is the same with or without tweens, so `camIsMoving` lasts `transitionDuration` either way.
Routine MiniGame::MoveCamera(Vector3 targetPosition, Vector3 targetRotation, Ref<Transform> cam) {
    if (!cam) co_return;
    camIsMoving = true;
    if (Tweens::Instance) {
        Tweens::Instance->Move(cam->position(), targetPosition, *cam, transitionDuration);
        Tweens::Instance->Rotate(targetRotation, *cam, transitionDuration);
    } else {
        // Without the motion effects the camera still has to get there.
        cam->set_position(targetPosition);
        cam->set_eulerAngles(targetRotation);
    }
    co_await Wait::Seconds(transitionDuration);
    camIsMoving = false;
}

void MiniGame::EndMiniGame() {
    // When false, the camera, its near clip, the main UI and the carried stack all stay as they
    // are in the close-up, for a stage that follows and flies out itself.
    if (cameraFlowOut) {
        if (Camera* cam = Camera::main()) {
            cam->nearClipPlane = originalNearClipPlane;
            if (savedCamera)
                StartRoutine(MoveCamera(savedCamera->transform().position(),
                                        savedCamera->transform().eulerAngles(), &cam->transform()));
        }
        if (player) SetStackVisible(player->gameObject(), true);
    }
    PlayWinFX();
    Cues::Raise(Cue::MiniGameWon);
    StartRoutine(_EndMiniGame());
}

// With `transitionDuration` 1 and a flight out, the player is released after about 1 second and
// the game counts as over after about 3; without the flight, at once and after 2.
Routine MiniGame::_EndMiniGame() {
    if (miniGameCanvas) miniGameCanvas->SetActive(false);
    if (cameraFlowOut) {
        SetMainCanvasAlpha(1);
        co_await Wait::FixedStep();
        // Matches the flight begun in `EndMiniGame`, so that `CamController` does not take over
        // the camera halfway.
        co_await Wait::Seconds(transitionDuration);
        SetCamFollow(true);
    }
    if (MiniGameManager::Instance) MiniGameManager::Instance->SetAccess(this);
    if (player) {
        player->set_enabled(true);
        // Replaces the walk target given at the start with the spot where the player now stands.
        player->GoTo(player->transform().position());
    }
    // `gameInProgress` holds through these waits, which delays whatever tests it: `IngredientDrop`
    // ignores taps until the cutting game clears it.
    co_await Wait::Seconds(transitionDuration);
    co_await Wait::Seconds(transitionDuration);
    gameInProgress = false;
}

Routine MiniGame::SetSliderValue() {
    if (progressBar) progressBar->fillAmount = 0;
    // Nothing follows this wait; it is what makes the function a coroutine.
    co_await Wait::NextFrame();
}

// Moves the fill linearly from its present value to `cur` over `kSliderFrames` frames, so its
// speed depends on the frame rate. From 0.2 to 0.6, the halfway frame shows 0.4. The local
// reference keeps the run on one image even if `progressBar` changes, and the loop stops if that
// image is gone.
Routine MiniGame::SetSliderValue(float cur) {
    Ref<Image> bar = progressBar;
    if (!bar) co_return;
    // The pulse goes to the bar's grandparent; without one the bar still fills.
    Transform* parent = bar->transform().parent();
    Transform* frame = parent ? parent->parent() : nullptr;
    // A frame already pulsing is off its resting scale and is left alone.
    if (frame && ApproxEqual(frame->localScale(), vec::one) && Tweens::Instance)
        Tweens::Instance->Pulse(kBarPulse, *frame, kBarPulseDuration);
    const float prev = bar->fillAmount;
    co_await Wait::EndOfFrame();
    for (int i = 1; bar; ++i) {
        const float t = std::min(static_cast<float>(i) / kSliderFrames, 1.0f);
        bar->fillAmount = prev + (cur - prev) * t;
        if (i >= kSliderFrames) co_return;
        co_await Wait::NextFrame();
    }
}

void MiniGame::PlayWinFX() {
    if (successFX) successFX->Play();
}

void MiniGame::SetInteractionZone(bool state) {
    if (!interactionZone) {
        Log::Warning("MiniGame " + name() + ": missing interactionZone reference");
        return;
    }
    interactionZone->SetActive(state);
}

void MiniGame::SetMiniGameTrigger(Transform* trigger) { miniGameTrigger = trigger; }

// Null clears the trigger, and the player is then not sent anywhere at the start.
void MiniGame::SetMiniGameTriggerObject(GameObject* trigger) {
    SetMiniGameTrigger(trigger ? &trigger->transform() : nullptr);
}

CanvasGroup* MiniGame::MainCanvasGroup() const {
    return mainCanvas ? mainCanvas->GetComponent<CanvasGroup>() : nullptr;
}

void MiniGame::SetMainCanvasAlpha(float alpha) const {
    if (CanvasGroup* group = MainCanvasGroup()) group->alpha = alpha;
}

// The search includes inactive children; an owner without a stack is left alone.
void MiniGame::SetStackVisible(GameObject& owner, bool state) {
    if (auto* stack = owner.GetComponentInChildren<PickUpObjects>(true)) stack->SetVisible(state);
}

void MiniGame::SetCamFollow(bool state) {
    Camera* cam = Camera::main();
    if (!cam) return;
    if (auto* follow = cam->gameObject().GetComponent<CamController>()) follow->set_enabled(state);
}

// Names seen by content differ from the C++ ones in places: the two `SetSliderValue` overloads
// need casts and separate names, with `ResetSliderValue` as the one that empties the bar, and the
// reference or transform parameters go through the forms that take an object pointer.
CAFE_REGISTER(MiniGame) {
    type.Base<Behaviour>()
        .Field("miniGameCanvas", &MiniGame::miniGameCanvas)
        .Field("progressBar", &MiniGame::progressBar)
        .Field("cameraPosition", &MiniGame::cameraPosition)
        .Field("interactionZone", &MiniGame::interactionZone)
        .Field("transitionDuration", &MiniGame::transitionDuration)
        .Field("nearClipPlane", &MiniGame::nearClipPlane)
        .Field("originalNearClipPlane", &MiniGame::originalNearClipPlane)
        .Field("camIsMoving", &MiniGame::camIsMoving)
        .Field("mainCanvas", &MiniGame::mainCanvas)
        .Field("savedCamera", &MiniGame::savedCamera)
        .Field("miniGameTrigger", &MiniGame::miniGameTrigger)
        .Field("player", &MiniGame::player)
        .Field("gameInProgress", &MiniGame::gameInProgress)
        .Field("cameraFlowIn", &MiniGame::cameraFlowIn)
        .Field("cameraFlowOut", &MiniGame::cameraFlowOut)
        .Field("successFX", &MiniGame::successFX)
        .Method("Try_StartMiniGame", &MiniGame::Try_StartMiniGameObject)
        .Method("StartMiniGame", &MiniGame::StartMiniGame)
        .Method("EndMiniGame", &MiniGame::EndMiniGame)
        .Method("SetSliderValue",
                static_cast<Routine (MiniGame::*)(float)>(&MiniGame::SetSliderValue))
        .Method("ResetSliderValue", static_cast<Routine (MiniGame::*)()>(&MiniGame::SetSliderValue))
        .Method("PlayWinFX", &MiniGame::PlayWinFX)
        .Method("SetInteractionZone", &MiniGame::SetInteractionZone)
        .Method("SetMiniGameTrigger", &MiniGame::SetMiniGameTriggerObject);
}

}  // namespace cafe

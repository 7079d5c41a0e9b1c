#include "game/core/cam_controller.hpp"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/screen.hpp"
#include "game/core/player_movement.hpp"

namespace cafe {

using namespace engine;

namespace {

// The goal the camera eases toward for a target: the target's ground position less the
// offset, at the camera's own height.
Vector3 GoalFor(const Transform& target, float xOffset, float zOffset, float height) {
    const Vector3 p = target.position();
    return {p.x - xOffset, height, p.z - zOffset};
}

}  // namespace

void CamController::Awake() {
    if (!player && gameObject().scene())
        if (PlayerMovement* movement = gameObject().scene()->FindObjectOfType<PlayerMovement>(true))
            player = &movement->transform();
    if (!player) {
        Log::Info("CamController on '{}': no player to follow", name());
        return;
    }
    const Vector3 target = player->position();
    const Vector3 self = transform().position();
    xOffset = target.x - self.x;
    zOffset = target.z - self.z;
}

void CamController::Start() { originSmooth = camSmooth; }

void CamController::LateUpdate() {
    // A paused game (settings panel, a video) leaves the camera where it is.
    if (Time::timeScale() < 1) return;
    const Transform* target = player.get();
    if (!target) return;
    const Vector3 old = transform().position();
    const Vector3 base = GoalFor(*target, xOffset, zOffset, old.y);
    if (const Transform* sub = subTarget.get()) {
        camSmooth = kSubTargetSmooth;
        subVector = GoalFor(*sub, xOffset, zOffset, old.y);
    } else {
        subVector = base;
    }
    const Vector3 goal = (2.0f * base + subVector) / 3.0f;
    const float r = std::clamp(1 - camSmooth, 0.0f, 1.0f);
    transform().set_position(old + (goal - old) * r);
}

void CamController::ResetSmooth() {
    // A newer easing would win every step over an older one anyway; only one runs.
    if (smoothing_) StopRoutine(smoothing_);
    smoothing_ = StartRoutine(ResetSmoothRoutine());
    // Switched off (a mini-game holds the camera), no easing can run; the camera is not
    // following anyway, so it takes up its resting value at once.
    if (!smoothing_) camSmooth = originSmooth;
}

Routine CamController::ResetSmoothRoutine() {
    const float start = camSmooth;
    float progress = 0;
    for (;;) {
        co_await Wait::FixedStep();
        if (progress >= 1) break;
        progress += Time::fixedDeltaTime();
        // The last step lands on originSmooth itself, not on a value a rounding away from it.
        camSmooth = progress >= 1 ? originSmooth : start + progress * (originSmooth - start);
    }
    smoothing_ = 0;
}

void CamController::SetTarget(Transform* t) { player = t; }

void CamController::SetSubTarget(Transform* t) { subTarget = t; }

void CamController::ResetSubTarget(Transform* t) {
    if (subTarget.get() == t) subTarget.reset();
}

void CamController::SetTargetObject(GameObject* t) { SetTarget(t ? &t->transform() : nullptr); }

void CamController::SetSubTargetObject(GameObject* t) {
    SetSubTarget(t ? &t->transform() : nullptr);
}

void CamController::ResetSubTargetObject(GameObject* t) {
    ResetSubTarget(t ? &t->transform() : nullptr);
}

void CamFraming::Awake() {
    if (referenceFieldOfView <= 0)
        if (Camera* camera = GetComponent<Camera>()) referenceFieldOfView = camera->fieldOfView;
    Frame();
}

// After every per-frame step, paused or not: a window can change shape at any time.
void CamFraming::LateUpdate() { Frame(); }

float CamFraming::FieldOfViewFor(float aspect) const {
    if (referenceAspect <= 0 || aspect <= 0 || aspect >= referenceAspect)
        return referenceFieldOfView;
    // Same width across: tan(horizontal / 2) = tan(vertical / 2) x aspect stays the same.
    const float halfTan =
        std::tan(glm::radians(referenceFieldOfView) * 0.5f) * referenceAspect / aspect;
    return std::min(glm::degrees(2.0f * std::atan(halfTan)), kWidestView);
}

void CamFraming::Frame() {
    Camera* camera = GetComponent<Camera>();
    if (!camera || referenceAspect <= 0 || referenceFieldOfView <= 0) return;
    const float aspect = float(Screen::width()) / float(Screen::height());
    camera->fieldOfView = FieldOfViewFor(aspect);
}

void CamFadeTrigger::OnTriggerEnter(Collider& other) {
    if (other.gameObject().layer() != kFadeLayer) return;
    if (Animator* anim = other.GetComponent<Animator>()) anim->SetBool("ToTrans", true);
}

void CamFadeTrigger::OnTriggerExit(Collider& other) {
    if (other.gameObject().layer() != kFadeLayer) return;
    if (Animator* anim = other.GetComponent<Animator>()) anim->SetBool("ToTrans", false);
}

CAFE_REGISTER(CamController) {
    type.Base<Behaviour>()
        .Field("xOffset", &CamController::xOffset)
        .Field("zOffset", &CamController::zOffset)
        .Field("player", &CamController::player)
        .Field("subTarget", &CamController::subTarget)
        .Field("subVector", &CamController::subVector)
        .Field("mask", &CamController::mask)
        .Field("camSmooth", &CamController::camSmooth)
        .Field("originSmooth", &CamController::originSmooth)
        .Method("ResetSmooth", &CamController::ResetSmooth)
        .Method("SetTarget", &CamController::SetTargetObject)
        .Method("SetSubTarget", &CamController::SetSubTargetObject)
        .Method("ResetSubTarget", &CamController::ResetSubTargetObject);
}

CAFE_REGISTER(CamFraming) {
    type.Base<Behaviour>()
        .Field("referenceAspect", &CamFraming::referenceAspect)
        .Field("referenceFieldOfView", &CamFraming::referenceFieldOfView)
        .Method("Frame", &CamFraming::Frame);
}

CAFE_REGISTER(CamFadeTrigger) { type.Base<Behaviour>(); }

}  // namespace cafe

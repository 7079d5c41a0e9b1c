/*
 * Waits until the wallet can cover the object, then shows it to the player once with the camera.
 * Enabling starts GetReady, which hands over to PointOn or PointOnNoWay; both go through
 * WaitForMoneyAndTurn, BeginShow and CameraShow in that order. The static isInProgress is the lock
 * between pointers, and holdsShow_ marks the pointer that took it, which alone gives it back: at
 * the end of CameraShow, or through EndShow when it is disabled midway. PointOn goes on guiding
 * the player after the lock is free.
 */
#include "game/progression/tutor_point_on.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "game/core/cam_controller.hpp"
#include "game/core/player_movement.hpp"
#include "game/customers/line_controller.hpp"
#include "game/economy/money_flow.hpp"
#include "game/economy/wallet.hpp"
#include "game/minigames/mini_game.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/building.hpp"

namespace cafe {

using namespace engine;

bool TutorPointOn::isInProgress = false;

namespace {

// A mini-game that started during the show (the player was walking into its zone as the
// camera left) holds the player until it ends: the show does not hand the stick back then.
bool AMiniGameHoldsThePlayer() {
    for (const MiniGame* game : Engine::Current().scene().FindObjectsOfType<MiniGame>(true))
        if (game->gameInProgress) return true;
    return false;
}
constexpr float kWalletCheck = 2.0f;
constexpr float kShowSmooth = 0.975f;
constexpr float kNearCheck = 0.1f;
}  // namespace

// By the header's pattern, an object named Spot with a target of 200 is saved as Spot200_Pointed.
// Two pointers alike in both share one record, and a change to either makes the pointer fire
// again.
std::string TutorPointOn::PointedKey() const {
    return SavedKeys::Pointed(gameObject().name, moneyTarget);
}

bool TutorPointOn::Pointed() const { return Prefs::HasKey(PointedKey()); }

void TutorPointOn::OnEnable() { StartRoutine(GetReady()); }

void TutorPointOn::OnDisable() {
    if (guiding_) ShowLine(false);
    guiding_ = false;
    // A pointer still waiting for its turn may be disabled during another one's show, so the lock
    // is released only by its holder.
    if (holdsShow_) EndShow();
}

// movement_ is found in BeginShow, so before a show the answer comes from MoneyFlow. The result
// may be null, and callers check it.
Transform* TutorPointOn::Player() const {
    if (movement_) return &movement_->transform();
    if (MoneyFlow::Instance) return &MoneyFlow::Instance->transform();
    return cameraTarget_.get();
}

void TutorPointOn::ShowLine(bool on) {
    LineController* l = line.get();
    if (!l) return;
    if (on) {
        l->gameObject().SetActive(true);
        if (Transform* player = Player())
            l->SetEnds(*player, transform());
        else
            Log::Info("TutorPointOn '{}': no player to draw the path line from", gameObject().name);
    } else {
        l->SetWork(false);
        l->gameObject().SetActive(false);
    }
}

void TutorPointOn::HideArrow() {
    if (arrow) arrow->SetActive(false);
}

// ---- getting ready -----------------------------------------------------------------------

Routine TutorPointOn::GetReady() {
    // On a building the two waits add up: with `waiting` at 2, the wallet is first looked at after
    // 3 seconds or more.
    if (GetComponent<Building>()) co_await Wait::Seconds(1.0f);
    co_await Wait::Seconds(waiting);
    // A few frames at random, so that pointers enabled together do not all start together.
    for (int frames = 0; frames < Random::Range(0, 10); ++frames) co_await Wait::NextFrame();
    while (isInProgress) co_await Wait::FixedStep();
    if (line) line->gameObject().SetActive(false);
    // The line and arrow are hidden before the saved record is checked, so a pointer that fired
    // earlier shows neither.
    HideArrow();
    if (Pointed()) co_return;
    if (showTheWay)
        StartRoutine(PointOn());
    else
        StartRoutine(PointOnNoWay());
}

Routine TutorPointOn::WaitForMoneyAndTurn() {
    for (;;) {
        // Without a wallet the amount counts as 0, so a positive target keeps waiting.
        const int coins = Wallet::Instance ? Wallet::Instance->coins : 0;
        if (coins >= moneyTarget) {
            if (!isInProgress) co_return;
            // Another pointer's show began while this one watched the wallet: its turn comes
            // when that show is over (checked every frame, which runs under a frozen clock).
            while (isInProgress) co_await Wait::NextFrame();
            // The money is counted again after the other show: with a target of 200, a wallet that
            // fell from 250 to 50 meanwhile sends this pointer back to waiting.
            continue;
        }
        co_await Wait::RealSeconds(kWalletCheck);
    }
}

// ---- the show ----------------------------------------------------------------------------

void TutorPointOn::BeginShow() {
    isInProgress = true;
    holdsShow_ = true;
    // Saved at the start of the show, so one cut short is not repeated when the object is enabled
    // again.
    Prefs::SetInt(PointedKey(), 1);
    Camera* camera = Camera::main();
    cam_ = camera ? camera->GetComponent<CamController>() : nullptr;
    if (!cam_) cam_ = Engine::Current().scene().FindObjectOfType<CamController>();
    movement_ = Engine::Current().scene().FindObjectOfType<PlayerMovement>();
    // Read before CameraShow moves the camera here; afterwards the former target could no longer
    // be asked for.
    cameraTarget_ = cam_ ? cam_->GetTarget() : nullptr;
    if (!cam_)
        Log::Info("TutorPointOn '{}': no CamController to show the way with", gameObject().name);
    // A player someone else holds (a mini-game at the fridge, a bonus panel) is not the show's
    // to give back: the show hands the stick back only if it took it.
    if (movement_ && movement_->enabled()) {
        movement_->set_enabled(false);
        frozePlayer_ = true;
    }
}

void TutorPointOn::EndShow() {
    if (cam_) {
        Transform* back = cameraTarget_ ? cameraTarget_.get() : Player();
        // If something else has moved the camera on since, its target is left alone; the smoothing
        // is reset either way.
        if (cam_->GetTarget() == &transform() && back) cam_->SetTarget(back);
        cam_->ResetSmooth();
    }
    if (frozePlayer_ && movement_ && !AMiniGameHoldsThePlayer()) movement_->set_enabled(true);
    frozePlayer_ = false;
    holdsShow_ = false;
    isInProgress = false;
}

// With a hold of 2 the player is released after 3.1 s (0.1 + 2 + 1) and the lock after 4.2 s; the
// glide back still uses the show's smoothing.
Routine TutorPointOn::CameraShow(float hold) {
    co_await Wait::RealSeconds(0.1f);
    if (cam_) {
        cam_->camSmooth = kShowSmooth;
        cam_->SetTarget(&transform());
    }
    co_await Wait::RealSeconds(hold);
    if (cam_) {
        Transform* back = cameraTarget_ ? cameraTarget_.get() : Player();
        if (back) cam_->SetTarget(back);
    }
    co_await Wait::RealSeconds(1.0f);
    if (frozePlayer_ && movement_ && !AMiniGameHoldsThePlayer()) movement_->set_enabled(true);
    // Cleared with the release, so that an EndShow in the remaining time does not enable a player
    // whom something else has stopped since.
    frozePlayer_ = false;
    co_await Wait::RealSeconds(0.1f);
    if (cam_) cam_->ResetSmooth();
    co_await Wait::RealSeconds(1.0f);
    holdsShow_ = false;
    isInProgress = false;
}

Routine TutorPointOn::PointOn() {
    HideArrow();
    co_await WaitForMoneyAndTurn();
    // Must come before ShowLine, which draws from the player found here.
    BeginShow();
    ShowLine(true);
    guiding_ = line.get() != nullptr;
    if (arrow) {
        arrow->transform().set_position(transform().position());
        arrow->SetActive(true);
    }
    co_await CameraShow(2.0f);
    // The lock is already free here, so another pointer's show may run while this one guides.
    // Without a player the loop keeps waiting.
    for (;;) {
        Transform* player = Player();
        if (player && Magnitude(player->position() - transform().position()) <= kNearEnough) break;
        co_await Wait::RealSeconds(kNearCheck);
    }
    if (guiding_) ShowLine(false);
    guiding_ = false;
    HideArrow();
}

Routine TutorPointOn::PointOnNoWay() {
    co_await WaitForMoneyAndTurn();
    BeginShow();
    co_await CameraShow(3.0f);
}

CAFE_REGISTER(TutorPointOn) {
    type.Base<Behaviour>()
        .Field("waiting", &TutorPointOn::waiting)
        .Field("showTheWay", &TutorPointOn::showTheWay)
        .Field("moneyTarget", &TutorPointOn::moneyTarget)
        .Field("arrow", &TutorPointOn::arrow)
        .Field("line", &TutorPointOn::line)
        .Method("GetReady", &TutorPointOn::GetReady)
        .Method("PointOn", &TutorPointOn::PointOn)
        .Method("PointOnNoWay", &TutorPointOn::PointOnNoWay)
        .Method("Pointed", &TutorPointOn::Pointed);
}

}  // namespace cafe

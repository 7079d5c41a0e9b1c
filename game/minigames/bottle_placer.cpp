/*
 * Takes a box of bottles off the player's stack, throws its bottles into the fridge's slots as the
 * player swipes, and hands bottles out to customers. A box goes from Try_StartMiniGame through
 * BoxMove to PlaceBottles, whose last throw calls EndMiniGame, which tries the next carried box
 * before it lets the game end. `placed` ties the parts together: it is both the saved count and
 * the index of the next free slot, so throws and sales save it as they change it. Load must have
 * run before a box is accepted, because restored bottles fill the same slots.
 */
#include "game/minigames/bottle_placer.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/input.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/core/tweens.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/minigames/bottle_box.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/ingredient_count_indicator.hpp"

namespace cafe {

using namespace engine;

namespace {

// Looks at the first finger only and is false with no finger down. Two phases fit the end of a
// touch, which may be lifted or canceled; a caller that wants one phase passes it twice.
bool FirstTouchIs(TouchPhase a, TouchPhase b) {
    if (Input::touchCount() == 0) return false;
    const TouchPhase phase = Input::GetTouch(0).phase;
    return phase == a || phase == b;
}

// The topmost carried item that is a box of bottles of `id`, or -1.
int TopmostBox(const PickUpObjects& stack, int id) {
    // Empty entries and other items are passed over, so a box buried under them is still found:
    // with box 0, box 1 and a cup from bottom to top, a search for id 0 returns 0.
    for (int i = stack.count() - 1; i >= 0; --i) {
        const Ref<GameObject>& item = stack.inventory[static_cast<std::size_t>(i)];
        const BottleBox* box = item ? item->GetComponent<BottleBox>() : nullptr;
        if (box && box->id == id) return i;
    }
    return -1;
}

}  // namespace

// ---- start, saving and loading -----------------------------------------------------------------

void BottlePlacer::Start() {
    if (playerTarget) SetMiniGameTrigger(playerTarget.get());
    MiniGame::Start();
    StartRoutine(LoadLater());
}

Routine BottlePlacer::LoadLater() {
    co_await Wait::Seconds(kLoadDelay);
    Load();
}

std::string BottlePlacer::BoxKey() const { return SavedKeys::FridgeCount(gameObject().name); }

// Zero without `positions`, which makes the fridge count as full: no box is taken, and no slot is
// looked up through the null reference.
int BottlePlacer::Capacity() const { return positions ? positions->childCount() : 0; }

bool BottlePlacer::Bought() const {
    if (!gameObject().activeInHierarchy()) return false;
    // The parent is known to be active in the hierarchy by now, so the child's own flag is enough
    // to tell whether it is active too.
    const Transform* fridge = transform().childCount() > 0 ? transform().child(0) : nullptr;
    return fridge && fridge->gameObject().activeSelf();
}

std::string BottlePlacer::CountText() const {
    return std::to_string(placed) + "/" + std::to_string(Capacity());
}

void BottlePlacer::Load() {
    const std::string key = BoxKey();
    if (!Prefs::HasKey(key)) {
        Prefs::SetInt(key, placed);
    } else {
        const int saved = Prefs::GetInt(key);
        // A fridge may have fewer slots than when the count was saved: 14 saved for 12 slots gives
        // 12, and a negative count gives 0. The stored number itself changes only at the next
        // Save.
        const int count = std::clamp(saved, 0, Capacity());
        if (count != saved)
            Log::Info("BottlePlacer '{}': {} saved under {} for {} slots; {} come back", name(),
                      saved, key, Capacity(), count);
        if (count > 0 && (!bottleTemplate || !bottleContainer))
            // The count stays saved: a scene that gets its template back gets its bottles back.
            Log::Info("BottlePlacer '{}': no bottle template or container to restore {} bottles",
                      name(), count);
        else
            for (int i = 0; i < count && placed < Capacity(); ++i) {
                GameObject& bottle = Instantiate(*bottleTemplate, bottleContainer.get());
                // `positions` cannot be null here, since a count above 0 needs a capacity above 0.
                // Reading the slot before `placed` goes up makes the first bottle land in slot 0
                // when nothing is placed yet.
                const Transform& slot = *positions->child(placed);
                bottle.transform().set_position(slot.position());
                bottle.transform().set_rotation(slot.rotation());
                bottle.SetActive(true);
                ++placed;
            }
    }
    // Set on every path, also when nothing was saved or restored; otherwise a new fridge would
    // refuse its first box.
    loaded_ = true;
    StartRoutine(WaitActivation());
}

// Checks once a second until the bought fridge is active, then opens the count panel and ends. The
// text is made at that moment, so bottles placed or sold during the wait are already in it.
Routine BottlePlacer::WaitActivation() {
    for (;;) {
        const Transform* fridge = transform().childCount() > 0 ? transform().child(0) : nullptr;
        if (fridge && fridge->gameObject().activeSelf()) {
            indicator = IngredientCountIndicator::Instance;
            if (uiPanId >= 0 && indicator) indicator->Activate(uiPanId, CountText(), placed);
            co_return;
        }
        co_await Wait::Seconds(kActivationPoll);
    }
}

void BottlePlacer::Save() {
    Prefs::SetInt(BoxKey(), placed);
    ShowCount();
}

void BottlePlacer::ShowCount() {
    if (uiPanId >= 0 && indicator) indicator->SetParams(uiPanId, CountText(), placed);
}

// ---- the game's own start and end --------------------------------------------------------------

bool BottlePlacer::Try_StartMiniGame(GameObject& player) {
    if (playerTarget) SetMiniGameTrigger(playerTarget.get());
    // EndMiniGame has no player passed to it and uses this reference to look for the next box.
    if (!playerColl) playerColl = &player;
    // A box walked in while another is being unloaded waits for its turn (the end takes it).
    if (gameInProgress && !continuing_) return false;
    // The saved bottles are not back yet: new ones would land in their slots.
    if (!loaded_) return false;
    if (interactionZone && !interactionZone->activeSelf()) return false;
    PickUpObjects* stack = player.GetComponentInChildren<PickUpObjects>(true);
    if (!stack) return false;
    const int index = TopmostBox(*stack, inputBoxId);
    if (index < 0 || placed >= Capacity()) return false;
    // The last check before the stack is touched. A try refused up to here leaves the box in the
    // player's hands.
    if (!bottleBox) {
        Log::Info("BottlePlacer '{}': no box pose (bottleBox); the box stays carried", name());
        return false;
    }

    // The item is fetched before the removal, because afterwards the index no longer stands for
    // it.
    GameObject& item = *stack->inventory[static_cast<std::size_t>(index)];
    stack->RemoveObjectFromList(index);
    Transform* model = item.transform().childCount() > 0 ? item.transform().child(0) : nullptr;
    if (model) {
        // The model moves out of the carried item first, as destroying the item would take its
        // children along.
        model->SetParent(bottleBox->parent(), true);
        bottleBoxUsing = model;
    }
    Destroy(item);
    if (!model) return false;
    const Vector3 pose = bottleBox->localPosition();
    // The box starts one slide length behind zero and BoxMove adds that length again: with an
    // offset of 2 it goes from z -2 to z 0. Only x and y come from the pose object.
    model->set_localPosition({pose.x, pose.y, -boxPositionOffset});
    model->set_localEulerAngles(bottleBox->localEulerAngles());
    // Renderers that were off while the box was carried would leave it invisible in the close-up.
    for (MeshRenderer* r : model->gameObject().GetComponentsInChildren<MeshRenderer>(true))
        r->set_enabled(true);
    return MiniGame::Try_StartMiniGame(player);
}

void BottlePlacer::StartMiniGame() {
    MiniGame::StartMiniGame();
    inProcess = false;
    // The full count has to be kept, since the box loses a child with each throw and the slider
    // needs the starting number to divide by.
    bottles = BottlesInBox();
    StartRoutine(SetSliderValue(0.0f));
    minPower = {minSwipePower, minSwipePower};
    StartRoutine(BoxMove());
    if (!tutorFXPlayed) {
        if (tutorFX) tutorFX->Play();
        tutorFXPlayed = true;
    }
}

void BottlePlacer::EndMiniGame() {
    Save();
    // The old box must go before the next try, which puts the new box into the same
    // `bottleBoxUsing`.
    DiscardBox();
    inProcess = false;
    // The game still counts as in progress, so without this flag the try would be turned away. It
    // is raised for this one call only, and a box walked in at another time still waits.
    continuing_ = true;
    const bool next = playerColl && Try_StartMiniGame(*playerColl);
    continuing_ = false;
    if (!next) MiniGame::EndMiniGame();
}

void BottlePlacer::DiscardBox() {
    if (!bottleBoxUsing) return;
    GameObject& box = bottleBoxUsing->gameObject();
    // Cleared before the box is destroyed, so from now on BottlesInBox gives 0 and a second call
    // does nothing. Bottles still in the box go with it.
    bottleBoxUsing = nullptr;
    box.SetActive(false);
    // A scene being torn down takes the box with it.
    if (Scene* scene = box.scene()) scene->Destroy(box, kBoxDiscard);
}

void BottlePlacer::OnDisable() {
    // A fridge switched off between games has nothing to undo, and the player's controls are left
    // alone.
    if (!gameInProgress) return;
    // The routines stop with the fridge: what they would have finished is done here.
    Save();
    DiscardBox();
    inProcess = false;
    gameInProgress = false;
    camIsMoving = false;
    if (miniGameCanvas) miniGameCanvas->SetActive(false);
    if (cameraFlowOut) {
        // No routine is left to fly the camera back, so the clip plane, the main UI and the
        // camera's following are restored in one step.
        if (Camera* cam = Camera::main()) cam->nearClipPlane = originalNearClipPlane;
        SetMainCanvasAlpha(1);
        SetCamFollow(true);
    }
    if (player) {
        SetStackVisible(player->gameObject(), true);
        player->set_enabled(true);
    }
}

// ---- swipes and throws -------------------------------------------------------------------------

void BottlePlacer::Update() {
    // Touches made while the camera flies neither begin nor end a swipe.
    if (!gameInProgress || camIsMoving) return;
    if (FirstTouchIs(TouchPhase::Began, TouchPhase::Began)) {
        startTouch = Input::GetTouch(0).position;
        startTime = static_cast<float>(Time::time());
    }
    if (FirstTouchIs(TouchPhase::Ended, TouchPhase::Canceled)) {
        endTime = static_cast<float>(Time::time());
        endTouch = Input::GetTouch(0).position;
        interval = endTime - startTime;
        dir = endTouch - startTouch;
        // Each accepted swipe starts its own routine; swipes made during a throw queue up inside
        // PlaceBottles.
        if (SwipeThrows()) StartRoutine(PlaceBottles());
    }
}

bool BottlePlacer::SwipeThrows() const {
    // Only the rightward part counts, so a leftward swipe is negative and fails, and vertical
    // drift is ignored. With the default 40 the limit is the length of (40, 40), about 56.6
    // pixels: 57 throws and 56 does not.
    return interval <= maxSwipeDuration && dir.x > glm::length(minPower);
}

int BottlePlacer::BottlesInBox() const { return bottleBoxUsing ? bottleBoxUsing->childCount() : 0; }

bool BottlePlacer::BoxEmptyOrFridgeFull() const {
    return BottlesInBox() == 0 || placed >= Capacity();
}

Routine BottlePlacer::BoxMove() {
    co_await Wait::Seconds(kBoxWait);
    // Looked up after the wait, because the box may have been discarded or replaced in the
    // meantime.
    if (Ref<Transform> box = bottleBoxUsing) {
        const Vector3 from = box->localPosition();
        const Vector3 to = from + Vector3{0, 0, boxPositionOffset};
        if (Tweens::Instance)
            Tweens::Instance->MoveLocal(from, to, *box, kBoxSlide);
        else
            box->set_localPosition(to);
    }
    co_await Wait::Seconds(kBoxSlide);
}

Routine BottlePlacer::PlaceBottles() {
    while (inProcess) co_await Wait::FixedStep();
    // No wait lies between the check and this line, so of several queued swipes only one gets
    // through and the others go on waiting.
    inProcess = true;
    co_await Wait::EndOfFrame();

    if (Tweens::Instance)
        if (Camera* cam = Camera::main()) Tweens::Instance->Punch(cam->transform(), kPunch);
    // A setting of 0 or less still throws one bottle. With 4 placed and 3 per swipe the target is
    // 7.
    const int target = placed + std::max(bottlesPerSwipe, 1);
    bool done = false;
    while (placed < target && bottleBoxUsing) {
        // ThrowBottle relies on this check: it takes the box's first child and the slot at
        // `placed` without testing either.
        if (BoxEmptyOrFridgeFull()) {
            done = true;
            break;
        }
        ThrowBottle();
        co_await Wait::Seconds(kThrowGap);
        // With 6 bottles at the start and 2 left the slider goes to 4/6. The test keeps a box that
        // started empty from dividing by zero.
        if (bottles > 0)
            StartRoutine(SetSliderValue(static_cast<float>(bottles - BottlesInBox()) /
                                        static_cast<float>(bottles)));
        // Checked again after the throw, so the last bottle ends the game at once instead of
        // waiting for another swipe.
        if (BoxEmptyOrFridgeFull()) {
            done = true;
            break;
        }
    }
    // A queued swipe that wakes when no box is left skips the loop and leaves here, so it does not
    // end the game a second time.
    if (!done) {
        inProcess = false;
        co_return;
    }
    StartRoutine(BoxMove());
    EndMiniGame();
}

// The count is saved with every bottle that leaves the box: a game cut off mid-throw (the
// fridge switched off, the app closed) keeps every bottle that is in the fridge.
void BottlePlacer::ThrowBottle() {
    // Reparenting takes the bottle out of the box, so the next call finds the following bottle as
    // child 0.
    Transform& bottle = *bottleBoxUsing->child(0);
    const Transform& slot = *positions->child(placed);
    bottle.SetParent(bottleContainer ? bottleContainer.get() : &transform(), true);
    if (Tweens::Instance) {
        Tweens::Instance->Move(bottle.position(), slot.position(), bottle, flightDuration);
        Tweens::Instance->RotateLocal(slot.localEulerAngles(), bottle, flightDuration);
    } else {
        bottle.set_position(slot.position());
        bottle.set_localEulerAngles(slot.localEulerAngles());
    }
    // Counted while the bottle may still be flying, so the next throw, 0.1 s later, already aims
    // at the next slot.
    ++placed;
    Save();
}

// ---- customers ---------------------------------------------------------------------------------

GameObject* BottlePlacer::GetBottle() {
    // An empty fridge returns before any money is left or the count is changed.
    if (!bottleContainer || bottleContainer->childCount() == 0) return nullptr;
    if (cashHolder)
        cashHolder->LeaveMoney(kBottlePrice);
    else
        Log::Info("BottlePlacer '{}': no cash pile; a bottle goes unpaid", name());
    placed = std::max(placed - 1, 0);
    Save();
    // Bottles are added in slot order, so the last child stands in the highest filled slot: of 5
    // bottles it is the one in slot 4, which the new `placed` of 4 marks as free.
    Transform& bottle = *bottleContainer->child(bottleContainer->childCount() - 1);
    // Out of the fridge at once: the fridge's bottles are always its count.
    bottle.SetParent(bottleContainer->parent(), true);
    return &bottle.gameObject();
}

CAFE_REGISTER(BottlePlacer) {
    type.Base<MiniGame>()
        .Field("bottleTemplate", &BottlePlacer::bottleTemplate)
        .Field("bottleBox", &BottlePlacer::bottleBox)
        .Field("bottleBoxUsing", &BottlePlacer::bottleBoxUsing)
        .Field("positions", &BottlePlacer::positions)
        .Field("bottleContainer", &BottlePlacer::bottleContainer)
        .Field("inputBoxId", &BottlePlacer::inputBoxId)
        .Field("placed", &BottlePlacer::placed)
        .Field("minSwipePower", &BottlePlacer::minSwipePower)
        .Field("maxSwipeDuration", &BottlePlacer::maxSwipeDuration)
        .Field("bottlesPerSwipe", &BottlePlacer::bottlesPerSwipe)
        .Field("flightDuration", &BottlePlacer::flightDuration)
        .Field("boxPositionOffset", &BottlePlacer::boxPositionOffset)
        .Field("inProcess", &BottlePlacer::inProcess)
        .Field("cashHolder", &BottlePlacer::cashHolder)
        .Field("tutorFX", &BottlePlacer::tutorFX)
        .Field("tutorFXPlayed", &BottlePlacer::tutorFXPlayed)
        .Field("bottles", &BottlePlacer::bottles)
        .Field("playerTarget", &BottlePlacer::playerTarget)
        .Field("playerColl", &BottlePlacer::playerColl)
        .Field("startTouch", &BottlePlacer::startTouch)
        .Field("endTouch", &BottlePlacer::endTouch)
        .Field("dir", &BottlePlacer::dir)
        .Field("minPower", &BottlePlacer::minPower)
        .Field("startTime", &BottlePlacer::startTime)
        .Field("endTime", &BottlePlacer::endTime)
        .Field("interval", &BottlePlacer::interval)
        .Field("uiPanId", &BottlePlacer::uiPanId)
        .Field("indicator", &BottlePlacer::indicator)
        .Method("GetBottle", &BottlePlacer::GetBottle)
        .Method("Save", &BottlePlacer::Save)
        .Method("Load", &BottlePlacer::Load)
        .Method("WaitActivation", &BottlePlacer::WaitActivation)
        .Method("BoxMove", &BottlePlacer::BoxMove)
        .Method("PlaceBottles", &BottlePlacer::PlaceBottles);
}

}  // namespace cafe

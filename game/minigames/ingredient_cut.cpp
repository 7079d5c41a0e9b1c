/*
 * Runs the chopping game: the player drags a knife over a board, and cuts reported by the Slicers
 * fill the progress slider. StartMiniGame copies each ingredient template and gives the copy its
 * template's index as `id`; `slicerObjects`, `ingContainers` and `cuts` share that index, so their
 * order must stay matched. While a finger is down, `inProcess` lets Update move the knife and
 * SliceIngredient rock the blade. Cuts come back through IngredientSliced, which starts
 * EndingSequence once progress passes 0.95. The ending clears the pieces, then either starts the
 * drop game or puts a blank on the table.
 */
#include "game/minigames/ingredient_cut.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/blade.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/cues.hpp"
#include "game/core/player_movement.hpp"
#include "game/core/tweens.hpp"
#include "game/minigames/ingredient_drop.hpp"
#include "game/minigames/slicer.hpp"
#include "game/stations/blank_table.hpp"

namespace cafe {

using namespace engine;

namespace {
// The knife goes down and up in this long.
constexpr float kKnifeDropDuration = 0.1f;
// The look-at target moves by a whole number of units from -kLookAtReach to kLookAtReach.
constexpr int kLookAtReach = 3;
constexpr float kLookAtMoveDuration = 1;
// The progress above which the board counts as cut.
constexpr float kEnoughProgress = 0.95f;
// The waits of the ending: before the board is cleared, then before the blank.
constexpr float kClearDelay = 1;
// Used only when no drop game follows; with one, the next stage starts right after the clearing.
constexpr float kBlankDelay = 1;
// Pieces fly this far along the game's forward, for this long, before they go.
constexpr float kPieceFlight = 2;
constexpr float kPieceFlightDuration = 0.9f;
// Must stay longer than the flight: ManageUsedIng hides the piece at 0.9 s and the object is
// destroyed at 1.35 s at the earliest. A shorter life would make pieces vanish in the air.
constexpr float kPieceLife = 1.35f;

void SetShown(const Ref<Transform>& t, bool state) {
    if (t) t->gameObject().SetActive(state);
}

// Gives the first joystick found, or null. Both callers search only while the `joystick` field is
// unset, so a scene with several should have the wanted one assigned.
Joystick* FindJoystick(const GameObject& near) {
    Scene* scene = near.scene();
    if (!scene) return nullptr;
    const auto found = scene->FindObjectsOfType<Joystick>(true);
    return found.empty() ? nullptr : found.front();
}
}  // namespace

// ---- start and the game's own start and end -------------------------------------------------

void IngredientCut::Start() {
    MiniGame::Start();
    if (knife) {
        knifeChild = knife->childCount() > 0 ? knife->child(0) : nullptr;
        if (!knifeChild) Log::Info("IngredientCut '{}': the knife has no blade child", name());
        knife->gameObject().SetActive(false);
        // The resting height is one unit above where the knife was placed: a local y of 0.2 gives
        // 1.2. Update lowers the knife from this height and raises it back to it.
        startKnifePos = knife->localPosition() + Vector3{0, 1, 0};
    } else {
        Log::Info("IngredientCut '{}': no knife; nothing on the board can be cut", name());
    }
    // The distance the knife may go from the board's center to each side; Slice clamps to it.
    if (workingArea) areaSize = workingArea->localScale() / kAreaDivisor;
    if (playerTarget) SetMiniGameTrigger(playerTarget.get());
    ingContainers.clear();
    for (const Ref<Slicer>& t : slicerObjects) {
        // A missing template still gets an entry, a null one, because leaving it out would shift
        // the containers of the templates after it.
        ingContainers.emplace_back(t ? t->transform().parent() : nullptr);
        // Templates stay hidden and uncut; the game is played on copies, so it can start afresh
        // each time.
        if (t) t->gameObject().SetActive(false);
    }
    cuts.assign(slicerObjects.size(), 0);
    SetShown(workingArea, false);
    SetShown(ingredientCenter, false);
    if (!joystick) joystick = FindJoystick(gameObject());
}

bool IngredientCut::Try_StartMiniGame(GameObject& player) {
    // The drop game plays at this same board after the cutting has ended, so the board is still
    // taken while it runs.
    if (dropMiniGame && dropMiniGame->gameInProgress) return false;
    if (gameInProgress) return false;
    if (!CanBePlayed()) return false;
    // Cleared for each new game, as EndingSequence leaves it set and would otherwise refuse to run
    // again.
    done = false;
    gameInProgress = true;
    MiniGame::Try_StartMiniGame(player);
    return true;
}

bool IngredientCut::CanBePlayed() {
    // One template is enough to play: StartMiniGame skips the missing ones and Progress divides by
    // the copies really made.
    const bool ingredient = std::any_of(slicerObjects.begin(), slicerObjects.end(),
                                        [](const Ref<Slicer>& t) { return bool(t); });
    // The blade may sit anywhere below the knife, while `knifeChild`, the part that rocks, is the
    // knife's first child.
    const bool blade = knife && knife->gameObject().GetComponentInChildren<Blade>(true);
    if (ingredient && blade) return true;
    if (!toldUnplayable_)
        Log::Info("IngredientCut '{}': {}; the game is not started", name(),
                  ingredient ? "no knife with a blade to cut with"
                             : "no ingredient template to put on the board");
    // The reason is logged once per object, however often the player walks up to the board.
    toldUnplayable_ = true;
    return false;
}

void IngredientCut::StartMiniGame() {
    MiniGame::StartMiniGame();
    if (!joystick) joystick = FindJoystick(gameObject());
    if (!joystick) Log::Info("IngredientCut '{}': no joystick; the knife will not move", name());
    if (knife) knife->set_localPosition(startKnifePos);
    SetShown(workingArea, true);
    SetShown(ingredientCenter, true);
    SetShown(knife, true);
    slicerObjectsUsed.clear();
    inProcess = false;
    StartRoutine(SetSliderValue(0.0f));
    cuts.assign(slicerObjects.size(), 0);
    for (std::size_t k = 0; k < slicerObjects.size(); ++k) {
        const Ref<Slicer>& t = slicerObjects[k];
        if (!t) {
            Log::Info("IngredientCut '{}': ingredient template {} is missing", name(), k);
            continue;
        }
        // The copy must share its template's parent: IngredientSliced accepts cuts only from a
        // Slicer in that container, and ClearUsedIng looks for pieces there.
        GameObject& copy = Instantiate(t->gameObject(), t->transform().parent());
        Slicer* live = copy.GetComponent<Slicer>();
        slicerObjectsUsed.emplace_back(live);
        copy.SetActive(true);
        // The id is the template's index, not the copy's: with the second of three templates
        // missing, the two copies get ids 0 and 2.
        live->id = static_cast<int>(k);
        live->miniGame = this;
    }
}

void IngredientCut::EndMiniGame() {
    // With this list empty, IngredientSliced still plays its effects for a late cut but no longer
    // counts it.
    slicerObjectsUsed.clear();
    SetShown(knife, false);
    SetShown(workingArea, false);
    SetShown(ingredientCenter, false);
    MiniGame::EndMiniGame();
}

// ---- the knife ------------------------------------------------------------------------------

bool IngredientCut::TouchBegan() const {
    return Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began;
}

bool IngredientCut::TouchEnded() const {
    if (Input::touchCount() == 0) return false;
    const TouchPhase phase = Input::GetTouch(0).phase;
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

void IngredientCut::Update() {
    if (!gameInProgress) return;
    if (knife && lookAtTarget) knife->LookAt(*lookAtTarget);
    if (swipeCounter == maxSwipeCount) return;
    if (TouchBegan()) {
        // Raised before the routine starts, because SliceIngredient ends as soon as it finds the
        // flag down.
        inProcess = true;
        StartRoutine(SliceIngredient());
        MoveKnifeToHeight(startKnifePos.y - upOffsetY);
    }
    if (inProcess) {
        // Time adds up only while the finger is down, so lifting it pauses the wait for the next
        // turn of the knife.
        timer += Time::deltaTime();
        Slice();
        if (timer > kLookAtInterval && lookAtTarget) {
            const Vector3 from = lookAtTarget->position();
            const float units = static_cast<float>(Random::Get().Int(-kLookAtReach, kLookAtReach));
            // The knife faces this target in every frame of the game, so moving the target makes
            // the knife turn slowly. A draw of -2 moves it two units backward, and 0 leaves it
            // where it is.
            const Vector3 to = from + lookAtTarget->forward() * units;
            if (Tweens::Instance)
                Tweens::Instance->Move(from, to, *lookAtTarget, kLookAtMoveDuration);
            else
                lookAtTarget->set_position(to);
            timer = 0;
        }
    }
    if (TouchEnded()) {
        // SliceIngredient looks at the flag only between full swings, so the blade finishes the
        // current one and comes to rest flat.
        inProcess = false;
        MoveKnifeToHeight(startKnifePos.y);
    }
}

void IngredientCut::MoveKnifeToHeight(float y) {
    if (!knife) return;
    const Vector3 from = knife->localPosition();
    // The height is in the space of the knife's parent, and x and z are kept from where the knife
    // is now.
    const Vector3 to{from.x, y, from.z};
    if (Tweens::Instance)
        Tweens::Instance->MoveLocal(from, to, *knife, kKnifeDropDuration);
    else
        knife->set_localPosition(to);
}

void IngredientCut::Slice() {
    if (!knife || !workingArea || !joystick) return;
    const Vector2 direction = joystick->Direction();
    // The joystick only decides whether the knife moves; how far and which way comes from the
    // finger's own movement below.
    if (direction.x * direction.x + direction.y * direction.y < 1e-10f) return;
    if (Input::touchCount() == 0) return;
    const Vector2 drag = Input::GetTouch(0).deltaPosition;
    // A divider of 0 counts as 1, so the drag is never divided by zero.
    const float scale = divider != 0 ? static_cast<float>(divider) : 1.0f;
    const Transform& board = *workingArea;
    // Dragging right moves the knife along the board's forward, and dragging up moves it against
    // the board's right. With a divider of 100, a drag of (50, 20) pixels gives 0.5 forward and
    // -0.2 to the right.
    const Vector3 target =
        knife->position() + (board.forward() * drag.x + board.right() * (-drag.y)) / scale;

    // The board's scale is its size, not a unit of its space: the bounds are in plain units.
    const Quaternion boardRotation = board.rotation();
    Vector3 local = glm::inverse(boardRotation) * (target - board.position());
    // std::clamp needs its lower bound to be no greater than its upper one, and a negative board
    // scale would swap them without std::abs. With an area of 1.5, a local x of 1.8 becomes 1.5.
    local.x = std::clamp(local.x, -std::abs(areaSize.x), std::abs(areaSize.x));
    local.z = std::clamp(local.z, -std::abs(areaSize.z), std::abs(areaSize.z));
    const Vector3 onBoard = board.position() + boardRotation * local;
    const Transform* parent = knife->parent();
    // The position has been worked out in world space, while the knife is placed in its parent's.
    // Without a parent the two are the same.
    const Vector3 placed = parent ? parent->InverseTransformPoint(onBoard) : onBoard;
    // The height is left as it is, since MoveKnifeToHeight alone raises and lowers the knife
    // during play.
    knife->set_localPosition({placed.x, knife->localPosition().y, placed.z});
}

// Rocks the blade between flat and `knifeUpOffset` for as long as the finger stays down.
Routine IngredientCut::SliceIngredient() {
    for (;;) {
        if (!inProcess) {
            co_await Wait::NextFrame();
            co_return;
        }
        // The blade may be destroyed during the waits, so it is held by reference and tested again
        // before it swings back.
        Ref<Transform> blade = knifeChild;
        if (blade) {
            const Vector3 e = blade->localEulerAngles();
            if (Tweens::Instance)
                Tweens::Instance->RotateLocal({e.x, e.y, knifeUpOffset}, *blade, knifeMoveDuration);
            else
                blade->set_localEulerAngles({e.x, e.y, knifeUpOffset});
        }
        co_await Wait::Seconds(knifeMoveDuration);
        // One frame beyond the swing's duration, so the swing back starts only after this one has
        // had time to finish. A full cycle takes twice `knifeMoveDuration` and two frames.
        co_await Wait::NextFrame();
        if (blade) {
            // Read afresh, because x and y may have changed during the wait and the old values
            // would undo that.
            const Vector3 e = blade->localEulerAngles();
            if (Tweens::Instance)
                Tweens::Instance->RotateLocal({e.x, e.y, 0}, *blade, knifeMoveDuration);
            else
                blade->set_localEulerAngles({e.x, e.y, 0});
        }
        co_await Wait::Seconds(knifeMoveDuration);
        co_await Wait::NextFrame();
    }
}

// ---- cuts and the end -----------------------------------------------------------------------

float IngredientCut::Progress() const {
    if (slicerObjectsUsed.empty()) return 0;
    const float needed = static_cast<float>(std::max(neededCutsCount, 1));
    const float live = static_cast<float>(slicerObjectsUsed.size());
    float progress = 0;
    // Each live ingredient has an equal share. With 2 ingredients, 5 cuts needed and counts of 5
    // and 3, progress is 0.5 + 0.3 = 0.8. Counts are capped when they are stored, so the total
    // does not go past 1 beyond rounding.
    for (int c : cuts) progress += static_cast<float>(c) / needed / live;
    return progress;
}

void IngredientCut::IngredientSliced(Slicer& slicer) {
    // Only the second effect takes the ingredient's color, and it must be set before the effects
    // play. Effects and sound come with every reported cut, also one that is not counted below.
    if (recoloredParticles.size() > 1 && recoloredParticles[1])
        recoloredParticles[1]->startColor = slicer.partColor;
    for (const Ref<ParticleEffect>& p : recoloredParticles)
        if (p) p->Play();
    Cues::Raise(Cue::KnifeCut);
    // A cut with no game on the board (a template, a stray piece) counts for nothing.
    if (slicerObjectsUsed.empty()) return;
    // The id indexes both `cuts` and `ingContainers`, so one outside the list has to stop here.
    if (slicer.id < 0 || slicer.id >= static_cast<int>(cuts.size())) {
        Log::Info("IngredientCut '{}': a cut on '{}' names ingredient {}, which this game has not",
                  name(), slicer.gameObject().name, slicer.id);
        return;
    }
    // Pieces are made beside their ingredient: a Slicer elsewhere on the board (one that is
    // no ingredient of this game) counts for nothing.
    const Ref<Transform>& container = ingContainers.size() > static_cast<std::size_t>(slicer.id)
                                          ? ingContainers[static_cast<std::size_t>(slicer.id)]
                                          : Ref<Transform>();
    if (slicer.transform().parent() != container.get()) {
        Log::Info(
            "IngredientCut '{}': '{}' is not an ingredient of this game; its cut counts nothing",
            name(), slicer.gameObject().name);
        return;
    }
    if (neededCutsCount < 1)
        Log::Info("IngredientCut '{}': neededCutsCount {} is no count of cuts; 1 is used", name(),
                  neededCutsCount);
    int& count = cuts[static_cast<std::size_t>(slicer.id)];
    // The cap keeps extra cuts on one ingredient from standing in for another: with 2 ingredients
    // and 5 cuts needed, 20 cuts on the first still give only 0.5.
    count = std::min(count + 1, std::max(neededCutsCount, 1));
    const float progress = Progress();
    StartRoutine(SetSliderValue(progress));
    // The limit below 1 absorbs rounding in the sum. It also lets a long game end slightly early:
    // 39 of 40 cuts give 0.975 and finish it, while 9 of 10 give 0.9 and do not.
    if (progress > kEnoughProgress) StartRoutine(EndingSequence());
}

void IngredientCut::IngredientSlicedBy(Slicer* slicer) {
    if (slicer) IngredientSliced(*slicer);
}

Routine IngredientCut::EndingSequence() {
    // Further cuts during the ending start this routine again; only the first run goes on, so the
    // board is cleared once and a single blank is made.
    if (done) co_return;
    done = true;
    co_await Wait::Seconds(kClearDelay);
    ClearUsedIng();
    if (dropMiniGame) {
        dropMiniGame->StartMiniGame();
        EndMiniGame();
        // The stage plays on at this board: the player stays parked for it, although this
        // game's end has just given the controls back. The stage's own end gives them back.
        if (player && dropMiniGame && dropMiniGame->gameInProgress) player->set_enabled(false);
        co_return;
    }
    co_await Wait::Seconds(kBlankDelay);
    SpawnBlankOnTable();
    // No stage follows to take the close-up over: left there, the camera and the main UI
    // would never come back.
    if (!cameraFlowOut) {
        Log::Info("IngredientCut '{}': no topping stage follows; the game flies the camera back",
                  name());
        // The flag stays set, so the message comes once and later games fly the camera back
        // without it.
        cameraFlowOut = true;
    }
    EndMiniGame();
}

// The first child of each container is normally its template, which stays; the templates are
// skipped by who they are, so a container authored in another order keeps its template too.
void IngredientCut::ClearUsedIng() {
    // Pieces are gathered before any is handed on, because ManageUsedIng takes them out of the
    // containers whose children are being walked here.
    std::vector<Ref<Transform>> pieces;
    for (const Ref<Transform>& container : ingContainers) {
        if (!container) continue;
        for (Transform* child : container->children()) {
            const bool isTemplate =
                std::any_of(slicerObjects.begin(), slicerObjects.end(),
                            [&](const Ref<Slicer>& t) { return t && &t->transform() == child; });
            if (!isTemplate) pieces.emplace_back(child);
        }
    }
    for (const Ref<Transform>& piece : pieces) StartRoutine(ManageUsedIng(piece));
}

Routine IngredientCut::ManageUsedIng(Ref<Transform> piece) {
    co_await Wait::NextFrame();
    if (!piece) co_return;
    // Detached before it flies, so hiding or moving its container no longer affects it.
    piece->SetParent(nullptr, true);
    const Vector3 from = piece->position();
    const Vector3 to = from + transform().forward() * kPieceFlight;
    if (Tweens::Instance)
        Tweens::Instance->Move(from, to, *piece, kPieceFlightDuration);
    else
        piece->set_position(to);
    const int tens = (piece->GetSiblingIndex() + 1) / 10;  // every tenth piece lives a second more
    // The division is whole-numbered and the index is the one the piece has after being detached:
    // indices 0 to 8 give 1.35 s, 9 to 18 give 2.35 s.
    const float life = static_cast<float>(tens) + kPieceLife;
    Destroy(piece->gameObject(), life);
    co_await Wait::Seconds(kPieceFlightDuration);
    // Every piece disappears from view when its flight ends; a longer life only delays its
    // destruction. It is tested again because it may be gone after the wait.
    if (piece) piece->gameObject().SetActive(false);
}

void IngredientCut::SpawnBlankOnTable() {
    if (BlankTable* table = GetComponentInParent<BlankTable>(true))
        table->SpawnBlank();
    else
        Log::Info("IngredientCut '{}': no prep table above it to put the blank on", name());
}

// The name "IngredientSliced" leads to IngredientSlicedBy, which takes a pointer and ignores null,
// so callers by name go through that check first.
CAFE_REGISTER(IngredientCut) {
    type.Base<MiniGame>()
        .Field("divider", &IngredientCut::divider)
        .Field("neededCutsCount", &IngredientCut::neededCutsCount)
        .Field("maxSwipeCount", &IngredientCut::maxSwipeCount)
        .Field("knifeMoveDuration", &IngredientCut::knifeMoveDuration)
        .Field("knifeUpOffset", &IngredientCut::knifeUpOffset)
        .Field("upOffsetY", &IngredientCut::upOffsetY)
        .Field("lookAtTarget", &IngredientCut::lookAtTarget)
        .Field("playerTarget", &IngredientCut::playerTarget)
        .Field("workingArea", &IngredientCut::workingArea)
        .Field("ingredientCenter", &IngredientCut::ingredientCenter)
        .Field("knife", &IngredientCut::knife)
        .Field("knifeChild", &IngredientCut::knifeChild)
        .Field("joystick", &IngredientCut::joystick)
        .Field("dropMiniGame", &IngredientCut::dropMiniGame)
        .Field("slicerObjects", &IngredientCut::slicerObjects)
        .Field("slicerObjectsUsed", &IngredientCut::slicerObjectsUsed)
        .Field("recoloredParticles", &IngredientCut::recoloredParticles)
        .Field("cuts", &IngredientCut::cuts)
        .Field("ingContainers", &IngredientCut::ingContainers)
        .Field("startKnifePos", &IngredientCut::startKnifePos)
        .Field("areaSize", &IngredientCut::areaSize)
        .Field("inProcess", &IngredientCut::inProcess)
        .Field("timer", &IngredientCut::timer)
        .Field("done", &IngredientCut::done)
        .Field("swipeCounter", &IngredientCut::swipeCounter)
        .Method("Slice", &IngredientCut::Slice)
        .Method("IngredientSliced", &IngredientCut::IngredientSlicedBy)
        .Method("ClearUsedIng", &IngredientCut::ClearUsedIng)
        .Method("SliceIngredient", &IngredientCut::SliceIngredient)
        .Method("EndingSequence", &IngredientCut::EndingSequence);
}

}  // namespace cafe

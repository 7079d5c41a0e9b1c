#include "game/minigames/ingredient_drop.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/input.hpp"
#include "game/core/cues.hpp"
#include "game/core/tweens.hpp"
#include "game/minigames/ingredient_cut.hpp"
#include "game/stations/blank_table.hpp"

namespace cafe {

using namespace engine;

GameObject* IngredientDrop::CheeseParent() const {
    if (!cheese) return nullptr;
    GameObject* parent = cheese->parentObject();
    return parent ? parent : cheese.get();
}

int IngredientDrop::PieceCount() const { return holder ? holder->childCount() : 0; }

void IngredientDrop::SetPiecesShown(bool state) {
    if (!holder) return;
    for (Transform* piece : holder->children()) piece->gameObject().SetActive(state);
}

void IngredientDrop::Start() {
    MiniGame::Start();
    positions.clear();
    pieceRest_.clear();
    if (holder)
        for (Transform* piece : holder->children()) {
            positions.push_back(piece->position());
            pieceRest_.push_back(piece->localPosition());
        }
    SetPiecesShown(false);
    if (GameObject* block = CheeseParent()) {
        cheeseRest_ = block->transform().localPosition();
        block->SetActive(false);
    }
    if (holder) holder->gameObject().SetActive(false);
    if (!cutGame) cutGame = GetComponentInParent<IngredientCut>(true);
    if (cutGame && cutGame->playerTarget) SetMiniGameTrigger(cutGame->playerTarget.get());
    if (!blankTable) blankTable = GetComponentInParent<BlankTable>(true);
}

void IngredientDrop::StartMiniGame() {
    if (gameInProgress) return;
    // The places are kept on the holder: a stage that woke while its table was still popping
    // up from a flat scale took world positions squashed onto the table's pivot.
    if (holder)
        for (int i = 0; i < PieceCount() && i < static_cast<int>(pieceRest_.size()); ++i) {
            Transform& piece = *holder->child(i);
            piece.set_localPosition(pieceRest_[static_cast<std::size_t>(i)]);
            if (i < static_cast<int>(positions.size()))
                positions[static_cast<std::size_t>(i)] = piece.position();
        }
    done = false;
    counter = 0;
    if (GameObject* block = CheeseParent()) {
        block->SetActive(true);
        // The end hides the block itself as well: without this the second stage has none.
        if (cheese) cheese->SetActive(true);
        Transform& t = block->transform();
        const Vector3 from = cheeseRest_ + t.localRotation() * vec::forward * kSlideDistance;
        t.set_localPosition(from);
        if (Tweens::Instance)
            Tweens::Instance->MoveLocal(from, cheeseRest_, t, kSlideDuration);
        else
            t.set_localPosition(cheeseRest_);
    }
    if (holder) holder->gameObject().SetActive(true);
    MiniGame::StartMiniGame();
}

void IngredientDrop::Update() {
    if (!gameInProgress || done) return;
    if (cutGame && cutGame->gameInProgress) return;
    if (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began)
        StartRoutine(Activation());
}

Routine IngredientDrop::Activation() {
    const int pieces = PieceCount();
    if (counter < pieces) {
        holder->child(counter)->gameObject().SetActive(true);
        ++counter;
        Cues::Raise(Cue::ToppingTap);
    }
    StartRoutine(SetSliderValue(pieces > 0 ? static_cast<float>(counter) / pieces : 1.0f));
    if (counter < pieces) co_return;
    done = true;
    co_await Wait::Seconds(kWinDelay);
    PlayWinFX();
    co_await Wait::Seconds(kEndDelay);
    EndMiniGame();
}

void IngredientDrop::EndMiniGame() {
    counter = 0;
    if (blankTable)
        blankTable->SpawnBlank();
    else
        Log::Info("IngredientDrop '{}': no prep table to put the blank on", name());
    if (!savedCamera && cutGame && cutGame->savedCamera)
        savedCamera = &Instantiate(*cutGame->savedCamera);
    // A stage that did not fly the camera in never read the camera's own near clip: the
    // cutting game did, and that is the one to give back.
    if (!cameraFlowIn && cutGame) originalNearClipPlane = cutGame->originalNearClipPlane;
    // Nothing follows the stage: left at the close-up, the camera and the main UI would never
    // come back.
    if (!cameraFlowOut) {
        Log::Info("IngredientDrop '{}': the last stage always flies the camera back", name());
        cameraFlowOut = true;
    }
    MiniGame::EndMiniGame();
    if (GameObject* block = CheeseParent()) block->SetActive(false);
    if (holder) holder->gameObject().SetActive(false);
    SetPiecesShown(false);
    if (cheese) cheese->SetActive(false);
}

CAFE_REGISTER(IngredientDrop) {
    type.Base<MiniGame>()
        .Field("blankTable", &IngredientDrop::blankTable)
        .Field("cheese", &IngredientDrop::cheese)
        .Field("holder", &IngredientDrop::holder)
        .Field("positions", &IngredientDrop::positions)
        .Field("counter", &IngredientDrop::counter)
        .Field("done", &IngredientDrop::done)
        .Field("cutGame", &IngredientDrop::cutGame)
        .Method("Activation", &IngredientDrop::Activation);
}

}  // namespace cafe

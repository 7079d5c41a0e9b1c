#pragma once
// IngredientDrop: the topping stage that may follow the cutting game. A cheese block slides
// in; each tap (once the cutting game has finished its end) shows one more topping piece and
// fills the bar; after the last piece the win effect plays and a blank is put on the table.
// The stage is started by the cutting game's ending and flies the camera back at its end to
// the pose the cutting game saved.
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/minigames/mini_game.hpp"

namespace engine {
class Transform;
}

namespace cafe {

class BlankTable;
class IngredientCut;

class IngredientDrop : public MiniGame {
  public:
    engine::Ref<BlankTable> blankTable;      // receives the blank (else the table above it)
    engine::Ref<engine::GameObject> cheese;  // the topping block; its parent slides in
    engine::Ref<engine::Transform> holder;   // its children are the pieces, shown one per tap
    // The pieces' world positions, taken at start and again at every stage start, when the
    // pieces go back to their places on the holder.
    std::vector<engine::Vector3> positions;
    int counter = 0;                     // pieces shown so far
    bool done = false;                   // every piece is shown
    engine::Ref<IngredientCut> cutGame;  // the cutting game this stage follows

    // How far (along its forward) the block's parent starts before sliding in, and how long.
    static constexpr float kSlideDistance = 2;
    static constexpr float kSlideDuration = 1;
    // The waits of the win: before the effect, then before the end.
    static constexpr float kWinDelay = 1.2f;
    static constexpr float kEndDelay = 1;

    void Start() override;
    void Update() override;

    // Does nothing while the stage runs.
    void StartMiniGame() override;
    void EndMiniGame() override;

    // One tap: one more piece and the bar; the win once all are shown.
    engine::Routine Activation();

  private:
    int PieceCount() const;
    void SetPiecesShown(bool state);
    engine::GameObject* CheeseParent() const;
    engine::Vector3 cheeseRest_{0, 0, 0};     // where the block's parent rests, taken at start
    std::vector<engine::Vector3> pieceRest_;  // the pieces' places on the holder, taken at start
};

}  // namespace cafe

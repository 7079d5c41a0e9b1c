#pragma once
// IngredientCut: the prep table's cutting game. The close-up shows a board with one copy of
// each template ingredient and a knife; while a finger is down the knife is lowered, rocks its
// blade and follows the finger's drags across the board (never off it). Each cut the blade
// makes counts toward the bar, at most `neededCutsCount` per ingredient; once all are cut
// enough the pieces fly off and either a blank lands on the table or the topping stage
// (`IngredientDrop`) follows and puts it there.
//
// The knife lives beside the board in one frame: the board sits at the origin of their shared
// parent, unrotated, and its local scale is its size, so local scale / 2.2 bounds the knife.
// The knife's first child is its blade (it carries the engine's Blade).
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/minigames/mini_game.hpp"

namespace engine {
class Joystick;
class ParticleEffect;
class Transform;
}  // namespace engine

namespace cafe {

class IngredientDrop;
class Slicer;

class IngredientCut : public MiniGame {
  public:
    int divider = 500;            // screen pixels of drag per world unit of knife movement
    int neededCutsCount = 5;      // cuts that count per ingredient
    int maxSwipeCount = 3;        // input is ignored while the swipe counter equals it
    float knifeMoveDuration = 1;  // half-period of the blade's rocking
    float knifeUpOffset = 0.2f;   // the blade's local Z angle at the top of its rocking
    float upOffsetY = 0.8f;       // how far the knife goes down while the finger is down
    engine::Ref<engine::Transform> lookAtTarget;  // the knife faces it; it wanders while cutting
    engine::Ref<engine::Transform> playerTarget;  // where the player stands (the game's trigger)
    engine::Ref<engine::Transform> workingArea;   // the board; shown only during the game
    engine::Ref<engine::Transform> ingredientCenter;  // shown only during the game
    engine::Ref<engine::Transform> knife;             // shown only during the game
    engine::Ref<engine::Transform> knifeChild;        // the blade: the knife's first child
    // The knife moves only while it has a direction; the scene's joystick when none is set.
    engine::Ref<engine::Joystick> joystick;
    engine::Ref<IngredientDrop> dropMiniGame;            // optional: the topping stage that follows
    std::vector<engine::Ref<Slicer>> slicerObjects;      // templates, one per kind; hidden
    std::vector<engine::Ref<Slicer>> slicerObjectsUsed;  // the live copies of this game
    // Played at every cut; entry 1 takes the cut ingredient's colour.
    std::vector<engine::Ref<engine::ParticleEffect>> recoloredParticles;
    std::vector<int> cuts;  // counted cuts per ingredient (index: the Slicer's id)
    std::vector<engine::Ref<engine::Transform>> ingContainers;  // each template's parent
    engine::Vector3 startKnifePos{0, 0, 0};                     // the knife's raised local position
    engine::Vector3 areaSize{0, 0, 0};  // how far the knife may go from the board's centre
    bool inProcess = false;             // the finger is down
    float timer = 0;                    // finger-down time since the look-at target last moved
    bool done = false;                  // the ending sequence has begun
    // The game never raises it; input stops only if content sets it to `maxSwipeCount`.
    int swipeCounter = 0;

    // Seconds of finger-down time between two moves of the look-at target.
    static constexpr float kLookAtInterval = 2;
    // The board's local scale over this is how far the knife may go from its centre.
    static constexpr float kAreaDivisor = 2.2f;

    void Start() override;
    void Update() override;

    // Refused while this game or its topping stage runs, and when it cannot be played (nothing
    // on the board to cut, or no knife with a blade); otherwise true, even when the base
    // refused because the interaction zone is hidden.
    bool Try_StartMiniGame(engine::GameObject& player) override;
    void StartMiniGame() override;
    void EndMiniGame() override;

    // The knife follows the finger's drag of this frame, clamped to the board.
    void Slice();
    // A cut on `slicer`: particles, its count, the bar; the ending once all are cut enough.
    void IngredientSliced(Slicer& slicer);
    // For content and scripts (null: nothing happens).
    void IngredientSlicedBy(Slicer* slicer);
    // Sends every piece on the board flying off.
    void ClearUsedIng();
    // The progress the counted cuts give now (0 with no live ingredient).
    float Progress() const;

    engine::Routine SliceIngredient();
    engine::Routine EndingSequence();
    engine::Routine ManageUsedIng(engine::Ref<engine::Transform> piece);

  private:
    // False (said once) when no one could finish the game: it would keep the player in the
    // close-up for good.
    bool CanBePlayed();
    bool TouchBegan() const;
    bool TouchEnded() const;
    void MoveKnifeToHeight(float y);
    void SpawnBlankOnTable();
    bool toldUnplayable_ = false;
};

}  // namespace cafe

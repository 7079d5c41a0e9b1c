#pragma once
// Cook: the hired hand who runs an oven. It fetches a blank, from the oven's own input where
// the player drops blanks or (once the tutorial is past its fourth stage) from a prep table,
// bakes it at the oven with a two-part clip (putting the blank in, taking the meal out) and
// sets the meal down on the oven's meal slot. With no blank anywhere it sleeps at the oven.
// Its object is a child of its oven's.
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/workers/worker.hpp"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace cafe {

class BlankTable;
class CharacterAnimManager;
class Furnace;
class PickUpObjects;

class Cook : public Worker {
  public:
    enum class CookState {
        Waiting = 0,
        TakeIngredients = 1,
        PutInFurnace = 2,
        Cooking = 3,
        PutOnTable = 4
    };

    engine::Ref<Furnace> furnace;              // among the parents, taken at start
    engine::Ref<BlankTable> blankTable;        // the prep table whose blanks it may collect
    engine::Ref<PickUpObjects> pickUpObjects;  // in the children, taken at start
    engine::Ref<engine::NavAgent> agent;       // switched off while it works at the oven
    engine::Ref<engine::Animator> anim;        // in the children; gets "Cooking"
    engine::Ref<CharacterAnimManager> cAM;     // receives the clip's middle and end events
    float waitTime = 0.1f;                     // polling step
    CookState cookState = CookState::Waiting;

    void Start() override;
    // A cook switched off and on again stands on its feet again, shows what it carries and
    // goes back to the oven with it (or to waiting, empty-handed).
    void OnEnable() override;

    // Entering a state sets `cookState` and starts the routine of that name.
    void ToWaiting();
    void ToTakeIngredients();
    void ToPutInFurnace();
    void ToCooking();
    void ToPutOnTable();

    engine::Routine Waiting();
    engine::Routine TakeIngredients();
    engine::Routine PutInFurnace();
    engine::Routine Cooking();
    engine::Routine PutOnTable();

    // Work is waiting: a blank on the oven's input, or one on the prep table once the
    // tutorial has gone past its fourth stage.
    bool WorkAvailable() const;

  private:
    void Enter(CookState state);
    engine::Routine TakeFromOven();
    engine::Routine TakeFromTable();
    // One half of the clip: "Cooking" on until the clip's end event, `atMiddle` at its middle.
    engine::Routine PlayHalf(bool showAtMiddle);
    void SetBottomVisible(bool visible);
    void SetAgentOn(bool on);
};

}  // namespace cafe

#pragma once
// BottlePlacer: the water fridge and its stocking game. The player walks up with a box of
// bottles; the box slides in front of the fridge and each quick swipe to the right throws
// bottles from it into the fridge's free slots, in slot order. An emptied box, or the rest of
// one when the fridge is full, is discarded; a further carried box of the right kind is
// unloaded next without the camera flying back. Walk-in customers take bottles out one at a
// time, each paying into the fridge's own cash pile. The count is saved under the fridge's
// name + "Count" and restored as bottles in their slots a second after start.
//
// The fridge object's first child is the bought fridge (a building's main object): the count
// panel shows once it is active, and customers fetch water only then.
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/minigames/mini_game.hpp"

namespace engine {
class ParticleEffect;
}

namespace cafe {

class CashHolder;
class IngredientCountIndicator;

class BottlePlacer : public MiniGame {
  public:
    engine::Ref<engine::GameObject> bottleTemplate;  // a bottle, for restoring saved ones
    engine::Ref<engine::Transform> bottleBox;        // the pose of the box in play
    engine::Ref<engine::Transform> bottleBoxUsing;   // the box model being unloaded
    engine::Ref<engine::Transform> positions;        // its children: the slots, in filling order
    engine::Ref<engine::Transform> bottleContainer;  // the bottles in the fridge
    int inputBoxId = 0;                              // the BottleBox id this fridge takes
    int placed = 0;                                  // bottles in the fridge; the next free slot
    float minSwipePower = 40;    // a swipe's rightward part must exceed |(this, this)|
    float maxSwipeDuration = 1;  // seconds from touch down to touch up, at most
    int bottlesPerSwipe = 1;
    float flightDuration = 1;                     // a bottle's flight to its slot
    float boxPositionOffset = 2;                  // how far the box slides in (local z)
    bool inProcess = false;                       // a swipe's bottles are being thrown
    engine::Ref<CashHolder> cashHolder;           // the fridge's pile: 5 per bottle taken
    engine::Ref<engine::ParticleEffect> tutorFX;  // the hint at the first game after a launch
    bool tutorFXPlayed = false;
    int bottles = 0;                              // bottles in the box when its game started
    engine::Ref<engine::Transform> playerTarget;  // where the player plays; customers stand here
    engine::Ref<engine::GameObject> playerColl;   // the player, remembered for the next box
    engine::Vector2 startTouch{0, 0}, endTouch{0, 0}, dir{0, 0};  // pixels
    engine::Vector2 minPower{40, 40};
    float startTime = 0, endTime = 0, interval = 0;  // seconds
    int uiPanId = -1;                                // the count panel's slot; negative: none
    engine::Ref<IngredientCountIndicator> indicator;

    // What a customer pays into the pile for one bottle, before the pile's multipliers.
    static constexpr int kBottlePrice = 5;
    static constexpr float kLoadDelay = 1;
    static constexpr float kActivationPoll = 1;
    // The box slides in after this long, for this long.
    static constexpr float kBoxWait = 0.5f;
    static constexpr float kBoxSlide = 1;
    static constexpr float kThrowGap = 0.1f;
    static constexpr float kPunch = 1;
    static constexpr float kBoxDiscard = 0.1f;

    // The frame's start-up step; the saved bottles come back a second later.
    void Start() override;
    void Update() override;
    // A game cut off mid-throw keeps every bottle thrown: the count is saved, the box goes,
    // and the player gets the controls back at once.
    void OnDisable() override;

    // Takes the topmost carried box of `inputBoxId` from the player and starts unloading it;
    // false with no such box, with a full fridge, or while a game runs.
    bool Try_StartMiniGame(engine::GameObject& player) override;
    void StartMiniGame() override;
    // Saves, discards the box and goes on with the next carried box, or ends the game.
    void EndMiniGame() override;

    // The newest bottle, paid into the pile, for a customer to take; null when empty.
    virtual engine::GameObject* GetBottle();
    void Save();
    void Load();
    // For content and scripts: `placed` of the slots' count.
    std::string CountText() const;

    // The slots (the children of `positions`).
    int Capacity() const;
    // Whether the fridge is there to use: active, and its first child (the bought fridge) too.
    bool Bought() const;
    // Whether the swipe recorded in `dir` and `interval` throws bottles.
    bool SwipeThrows() const;
    // The saved key of the count.
    std::string BoxKey() const;

    engine::Routine LoadLater();
    engine::Routine WaitActivation();
    engine::Routine BoxMove();
    engine::Routine PlaceBottles();

  private:
    int BottlesInBox() const;
    bool BoxEmptyOrFridgeFull() const;
    void ThrowBottle();
    void DiscardBox();
    void ShowCount();
    bool continuing_ = false;  // the end is taking the next carried box
    bool loaded_ = false;      // the saved bottles are back in their slots
};

}  // namespace cafe

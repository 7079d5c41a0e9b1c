#pragma once
// PizzaCut: the oven's slicing game. When the player takes a baked pizza while the game's
// offer is lit, the camera flies to a close-up of a pizza and a knife; each quick swipe across
// the screen slices the pizza once, along the swipe's direction through its centre, and after
// three slices the slices spread apart, the game is won and `pizzaCutAction` goes out.
//
// The cut itself is the mesh slicer's: `slicer` carries a blade (cutting in its plane of
// forward and up) that is lowered through the pizza, so each slice cuts every piece it
// crosses in two; the pieces are made beside the pizza, as children of `pizzaCenter`.
#include "engine/core/math.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/minigames/mini_game.hpp"

namespace cafe {

class PizzaCut : public MiniGame {
  public:
    static engine::Notification pizzaCutAction;  // a slicing game ended after its third slice

    static constexpr int maxSwipeCount = 3;  // slices per pizza

    float minSwipePower = 40;      // per axis: a swipe must be longer than (this, this)
    float maxSwipeDuration = 1;    // seconds from touch down to touch up, at most
    float knifeMoveDuration = 1;   // the knife's pass; half of it the slicer's descent
    float slicedMoveDuration = 1;  // the final spreading of the slices
    float slicedOffset = 0.04f;    // how far the slices spread
    engine::Ref<engine::Transform> pizzaCenter;     // first child: the template pizza, kept hidden
    engine::Ref<engine::Transform> slicer;          // carries the blade that cuts
    engine::Ref<engine::Transform> knife;           // the knife the player sees
    engine::Ref<engine::Transform> playerTarget;    // where the player stands (the game's trigger)
    engine::Vector3 knifeOriginPos{0, 0, 0};        // the knife's resting place, above the pizza
    engine::Ref<engine::GameObject> originalPizza;  // the template pizza
    engine::Ref<engine::GameObject> usingPizza;     // the copy cut in this game
    engine::Vector2 startTouch{0, 0}, endTouch{0, 0}, dir{0, 0};  // pixels
    float startTime = 0, endTime = 0, interval = 0;               // seconds
    engine::Vector2 minPower{40, 40};
    int swipeCount = 0;      // slices made in this game
    bool inProcess = false;  // a slice is being made

    // How far above the pizza's centre the slicer waits between slices.
    static constexpr float kSlicerRest = 1;
    // Where the knife's pass starts and ends, along the slice, from the pizza's centre.
    static constexpr float kKnifeFrom = 0.8f;
    static constexpr float kKnifeTo = 0.5f;
    // The finish: how long the slices spread before the camera flies back.
    static constexpr float kDemoWait = 1.2f;

    void Start() override;
    void Update() override;

    // Refused while a game runs; otherwise true, even when the base refused because the
    // offer is not lit (the oven then hands meals out again at once).
    bool Try_StartMiniGame(engine::GameObject& player) override;
    void StartMiniGame() override;
    void EndMiniGame() override;

    // Whether the swipe recorded in `dir` and `interval` is quick and long enough to slice.
    bool SwipeSlices() const;
    // The swipe `dir` (screen right, screen up) as a direction in `pizzaCenter`'s space.
    engine::Vector3 SwipeOnPizza(engine::Vector2 swipe) const;

    // One slice along `direction` (in `pizzaCenter`'s space); waits for the slice before it.
    engine::Routine SlicePizza(engine::Vector3 direction);
    // The finish after the third slice: the slices spread, then the game ends.
    engine::Routine Demo();

  private:
    void TurnKnifeAway();
    engine::Vector3 PizzaCentre() const;
    void PlaceSlicerAtRest();
    // Every child of the pizza holder after the template: the pizza in play and its slices.
    std::vector<engine::Ref<engine::Transform>> Slices() const;
};

}  // namespace cafe

#pragma once
// BotFridge: the bot's errand at the water fridge. While the bought fridge has room for a
// box, it fetches boxes from the box shelf (with nothing else in hand) and walks them into
// the fridge's zone; in the stocking game it swipes right once the box has slid in and the
// last bottle has landed. It reads the fridge only to decide; the bottles fly because the
// finger swipes.
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class BoxCollider;
class Scene;
}  // namespace engine

namespace cafe {
class BottlePlacer;
class IngredientBox;
class PickUpObjects;
}  // namespace cafe

namespace cafe::app {

class BotFridge {
  public:
    void Find(engine::Scene& scene);
    // The stocking game that holds the player now, or null.
    BottlePlacer* Running() const;

    // Where to go for the fridge now, given the carried stack: the box shelf (`fetch`), the
    // fridge's zone, or nowhere (false). Boxes that no fridge has room for go nowhere.
    bool Errand(const PickUpObjects& stack, engine::Vector3& where, bool& fetch) const;
    // A bought fridge holds no bottle.
    bool Empty() const;
    // Carried bottle boxes.
    static int Boxes(const PickUpObjects& stack);
    // The zones a walk elsewhere keeps out of: the one that starts the game, the box shelf's.
    const engine::BoxCollider* GameZone() const;
    const engine::BoxCollider* ShelfZone() const;

    void Play(BottlePlacer& fridge);
    void Release();

    int swipes() const { return swipes_; }
    int games() const { return games_; }

  private:
    BottlePlacer* Usable() const;
    IngredientBox* BoxShelf() const;
    std::vector<engine::Ref<BottlePlacer>> fridges_;
    std::vector<engine::Ref<IngredientBox>> shelves_;
    engine::Ref<BottlePlacer> playing_;
    bool down_ = false;
    int frame_ = 0;
    int wait_ = 0;
    int swipes_ = 0;
    int games_ = 0;
};

}  // namespace cafe::app

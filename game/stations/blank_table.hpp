#pragma once
// BlankTable: the prep table, the station where ingredients become blanks. The player makes
// blanks by playing the ingredient-cutting game the table offers at its input zone; the hired
// blanker instead lays ingredients on the table and lets one batch turn into one blank over
// `timeToCook`. Blanks pile on slot 0 until the player or the cook takes them; their count is
// saved and the pile rebuilt at start.
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/core/food.hpp"
#include "game/stations/work_space.hpp"

namespace engine {
class GameObject;
class ParticleEffect;
class Transform;
}  // namespace engine

namespace cafe {

class IngredientBox;
class MiniGame;
class PickUpObjects;

class BlankTable : public WorkSpace {
  public:
    engine::Ref<engine::GameObject> outputTemplate;  // the blank this table makes
    float timeToCook = 2;    // seconds a worker's batch takes to become a blank
    float inputTimeout = 0;  // seconds between two items moved by the table's routines
    std::vector<engine::Ref<engine::Transform>> blankPositions;       // only the first is used
    std::vector<engine::Ref<engine::Transform>> ingredientPositions;  // the worker's slots
    std::string blanksKey;    // saved key of the blank count, built at start
    int ingPosCount = 0;      // highest ingredient slot index, taken at start
    int ingPosCurrent = 0;    // ingredient slot in use
    int blankPosCount = 0;    // highest blank slot index, taken at start
    int blankPosCurrent = 0;  // set to 0 by every new blank
    std::vector<engine::Ref<engine::GameObject>> blanks;    // on the table, oldest first
    std::vector<engine::Ref<engine::GameObject>> ingType1;  // laid by the worker
    bool isBlanker = false;                                 // the table's blanker is hired
    engine::Ref<engine::Transform> blankTablePoint;         // where the blanker stands
    // The table's blanker (a Blanker), held as a behaviour: the table reads only its shelves,
    // through their registered name `ingredientBoxes`.
    engine::Ref<engine::Behaviour> blanker;
    std::vector<engine::Ref<engine::ParticleEffect>> cookEffect;  // entry 0 plays in a batch
    engine::Ref<MiniGame> cookMiniGame;  // the ingredient-cutting game offered at the input
    std::vector<engine::Ref<IngredientBox>> ingBox;  // the blanker's shelves, copied at start
    Food::ingredientsName inputIngName2 = Food::ingredientsName::Dough;  // no step reads it
    float outputTimeout = 0;                                             // no step reads it
    bool isProcessing = false;                                           // no step reads it

    // Builds the saved key, initialises the building and rebuilds the blank pile.
    void Start() override;

    // Zone steps. In offers the cutting game (not while one offer is in progress); Out moves
    // blanks onto the stack while the player stays.
    void In(PickUpObjects& pickUpObjects) override;
    void Out(PickUpObjects& pickUpObjects) override;

    // Worker operations.
    // Lays the stack's ingredients on the table one by one (the blanker).
    void WorkerIn(PickUpObjects& pickUpObjects);
    // Turns the laid ingredients into one blank after `timeToCook` (the blanker).
    void WorkerProcess(PickUpObjects& pickUpObjects);
    // The newest blank onto the stack when there is one and room (the cook).
    bool WorkerOut(PickUpObjects& pickUpObjects);
    int GetBlanksCount() const { return static_cast<int>(blanks.size()); }
    int GetIngType1Count() const { return static_cast<int>(ingType1.size()); }
    void BlankerHired() { isBlanker = true; }

    // A new blank on top of the pile on slot 0; also called by the cutting games.
    void SpawnBlank();
    // Takes `blank` off the table's list and saves the count.
    void RemoveBlank(engine::GameObject& blank);

    // Offers the cutting game to the player whose stack this is; true when a game started.
    bool OfferMiniGame(PickUpObjects& pickUpObjects);

    // For content and scripts (null: nothing happens).
    void WorkerInFrom(PickUpObjects* pickUpObjects);
    void WorkerProcessFrom(PickUpObjects* pickUpObjects);
    bool WorkerOutFrom(PickUpObjects* pickUpObjects);
    void RemoveBlankFrom(engine::GameObject* blank);

    // The routines behind the steps.
    engine::Routine InputRoutine(engine::Ref<PickUpObjects> pickUpObjects);
    engine::Routine OutputRoutine(engine::Ref<PickUpObjects> pickUpObjects);
    engine::Routine WorkerInputRoutine(engine::Ref<PickUpObjects> pickUpObjects);
    engine::Routine ProcessingRoutine();

  private:
    void Load();
    void Save();
    // Drops entries whose item was destroyed elsewhere (the trash can, a customer).
    void ForgetLost();
    // The newest blank onto the stack; false (and the blank stays) when the stack refused it.
    bool HandOut(PickUpObjects& pickUpObjects);
    void CopyBlankerShelves();
};

}  // namespace cafe

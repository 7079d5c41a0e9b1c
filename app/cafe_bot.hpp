#pragma once
// CafeBot: the built-in player of `cafe sim --bot`. Every frame it looks at the cafe, picks
// the most pressing job (pick up the starting cash, let a waiting customer pay, go where the
// tutorial leads while one runs, buy what the chain offers when the wallet allows, put meals
// out, bake, take blanks, stock the kitchen shelves from the storage room, cut new blanks,
// collect the till's cash) and walks there with the joystick; at the prep table it plays the
// cutting game with touches, at the oven it slices the pizza with swipes, it keeps the water
// fridge stocked with boxes swiped in, and it claims quest
// rewards with touches on the quest window. What it did, and how long each job took, goes into the
// run's summary.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/bot.hpp"
#include "app/bot_extras.hpp"
#include "app/bot_fridge.hpp"
#include "app/bot_halls.hpp"
#include "app/bot_hire_hand.hpp"
#include "app/bot_knife.hpp"
#include "app/bot_pizza.hpp"
#include "app/bot_quest_hand.hpp"
#include "app/bot_scene.hpp"
#include "app/bot_walker.hpp"
#include "engine/core/math.hpp"
#include "game/core/food.hpp"

namespace cafe {
class Furnace;
class Tutorial;
}  // namespace cafe

namespace cafe::app {

class CafeBot final : public Bot {
  public:
    enum class Job {
        Wait,         // a mini-game or a camera show holds the player
        PickStarter,  // the starting cash on the floor
        Serve,        // stand at the till while a customer pays
        Buy,          // stand in a purchase zone
        Collect,      // walk through the till's cash pile
        Shelve,       // meals onto the meal shelf
        Bake,         // stand at the oven until the bottom blank is baked
        TakeMeals,    // meals waiting on the oven's output
        TakeBlanks,   // blanks from the prep table
        Stock,        // ingredients onto a kitchen shelf
        Fetch,        // ingredients from the storage room
        Trash,        // ingredients nobody wants
        Cut,          // the prep table's cutting game
        Follow,       // walk where the tutorial's arrow leads
        Claim,        // quest rewards, on the quest window
        Hire,         // hire and upgrade workers, on the hiring panel
        Idle,         // nothing to do: wait at the till
        Count
    };
    static const char* Name(Job job);

    struct Task {
        Job job = Job::Idle;
        engine::Vector3 where{0, 0, 0};
        float tolerance = 0.3f;
    };

    CafeBot();
    ~CafeBot() override;

    void Begin(engine::Engine& engine) override;
    void BeforeFrame(engine::Engine& engine) override;
    std::vector<BotFigure> Report() const override;

    // The job chosen for the frame just fed.
    Job job() const { return job_; }

  private:
    Task Choose();
    bool PlayerHeld() const;
    bool CuttingGameOn() const;
    bool Following(Task& task);
    bool PickingTheWayPoint(const Tutorial& tutor, Task& task) const;
    bool BuyingTheWayPoint(const Tutorial& tutor, Task& task);
    bool VisitingTheStorageShelf(const Tutorial& tutor, Task& task);
    bool DoingWhatTheArrowShows(const Tutorial& tutor, Task& task);
    bool Buying(Task& task);
    bool Hiring(Task& task);
    bool BuyingThis(const Building& b, Task& task);
    bool Collecting(Task& task, int atLeast);
    bool TakingAllBlanks(Task& task);
    bool Producing(Task& task);
    bool Carrying(Task& task);
    const IngredientBox* ShelfWithRoomForCarriedMeals() const;
    // The stack holds a meal of the shelf's dish (bottle boxes aside).
    bool BottomIsABox() const;
    bool TakesACarriedMeal(const IngredientBox& shelf) const;
    bool Stocking(Task& task);
    bool CanTakeMeals(const Furnace& oven) const;
    // One frame of the slicing game, when one holds the player.
    void PlaySlicing();
    // The fridge: boxes from its shelf into its zone (`carrying`: only with boxes in hand).
    bool StockingTheFridge(Task& task, bool carrying);
    void PlayFridge();
    // Meals on the shelf, on the oven's output or carried, and blanks carried or on the table.
    int MealsOnTheirWay() const;
    // Meals customers want that are not on their way yet.
    int MealsShort() const;
    std::vector<FloorArea> KeepOut(Job job) const;
    void Note(Job job);

    BotScene scene_;
    BotHalls halls_;
    BotWalker walker_;
    BotKnife knife_;
    BotQuestHand questHand_;
    BotHireHand hireHand_;
    BotExtrasHand extrasHand_;
    BotPizza pizza_;
    BotFridge fridge_;
    bool fridgeErrand_ = false;  // the task chosen is a walk for the fridge
    Job job_ = Job::Idle;
    Task task_;
    // Where the walk goes now: the task's place, or a point on the way there.
    engine::Vector3 walkTo_{0, 0, 0};
    float walkTolerance_ = 0.3f;
    float body_ = 0.4f;  // the player's radius
    std::vector<FloorArea> avoid_;
    // The player was held (a game, a camera show) in the frame before: decide afresh.
    bool held_ = false;
    int decideIn_ = 0;
    // The ingredient being fetched and how many to carry back.
    bool fetching_ = false;
    Food::ingredientsName fetchKind_ = Food::ingredientsName::Dough;
    int fetchWanted_ = 0;
    bool wasCutting_ = false;
    int games_ = 0;
    float frameTime_ = 1.0f / 60.0f;
    std::array<long long, static_cast<int>(Job::Count)> frames_{};
};

}  // namespace cafe::app

#pragma once
// Tutorial: the guided first play of the cafe, a chain of stage routines. It leads the player
// with a 3D arrow and the path line from the starting cash through the first purchases, the
// storage room and the kitchen shelves, the prep table and the oven to the first payment at
// the till, and makes those minutes quicker by changing a few values on other components for a
// while. The stage last entered is saved, so a quit tutorial resumes; once finished, later
// launches only hide the arrow.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace cafe {

class CashHolder;
class ClientLine;
class Furnace;
class LineController;
class PickUpObjects;

// One way point of the opening stages: the starting cash first, then a point inside each
// building to buy, in buying order. `name` is a label for the scene author.
struct TutorTransforms {
    std::string name;
    engine::Ref<engine::Transform> point;
};

class Tutorial : public engine::Behaviour {
  public:
    static Tutorial* Instance;
    // The arrow is within this distance of a storage shelf's way point when the shelf starts
    // giving (stage 3); tighter than contactDistance.
    static constexpr float kShelfReach = 2.0f;
    static constexpr float kQuickTime = 1.0f;  // prep and bake seconds while the tutorial waits
    static constexpr int kFinishedStage = 7;   // the stage a finished tutorial has entered

    int currentStage = 0;      // the stage running (7 and above: finished)
    int currentTransform = 0;  // index into tutorTransforms of the current way point
    engine::Ref<engine::Transform> curTargetObject;  // what the arrow shows now
    engine::Ref<ClientLine> clientLine;
    engine::Ref<engine::GameObject> pointer;       // the 3D arrow
    engine::Ref<engine::GameObject> tutorManager;  // the arrow's parent, taken at StartTutor
    engine::Ref<engine::GameObject> player;
    int pointerOffset = 0;      // the arrow's distance from the player in follow mode
    int upHeight = 9;           // the arrow's height over its target in hover mode
    float contactDistance = 5;  // a way point counts as reached within this distance
    std::vector<engine::Ref<engine::Transform>> warehouse;    // kitchen shelves, in order
    std::vector<engine::Ref<engine::Transform>> storageRoom;  // storage-room shelves, in order
    engine::Ref<engine::Transform> blankTable;                // inside the prep table
    engine::Ref<engine::Transform> furnace;                   // inside the oven
    engine::Ref<engine::Transform> outputBox;                 // inside the counter's meal shelf
    engine::Ref<engine::Transform> kassa;                     // inside the till
    engine::Ref<LineController> lineController;
    int initialMaxMealCount = 0;  // the line's meals per order, kept from stage 3 to stage 5
    std::vector<TutorTransforms> tutorTransforms;
    std::string mainTutor = "mainTutor";  // the tutorial's name in analytics
    float origRespawnTime = 0;            // the line's respawnTime at StartTutor
    int origClientCount = 0;              // the line's maxQueryLenght at StartTutor

    void Awake() override;
    void OnDestroy() override;
    // Starts the tutorial 0.3 s later.
    void Start() override;

    // Keeps the line's values, then resumes at the saved stage (or only finishes, from 5 on).
    void StartTutor();
    // Stops every routine of the tutorial, saves and reports the stage, and runs it.
    void ToStage(int stage);
    // Follow mode: the arrow beside the player, turned towards `target`.
    void StartPoint(engine::Transform& target);
    // Hover mode: the arrow over `target`, pointing down at it.
    void StartUpPoint(engine::Transform& target);

    // The stages.
    engine::Routine Stage0();  // pick up the starting cash
    engine::Routine Stage1();  // walk to the next building
    engine::Routine Stage2();  // buy it
    engine::Routine Stage3();  // stock the kitchen shelves from the storage room
    engine::Routine Stage4();  // make a blank, bake it, serve it, cash in
    engine::Routine Stage5();
    engine::Routine Stage6();
    engine::Routine StageX();  // finished

    // The arrow's routines; each keeps the target it started with.
    engine::Routine FollowPlayer();
    engine::Routine PointTo();
    engine::Routine UpPointTo();

    // For content and scripts, which pass an object (null: nothing happens).
    void StartPointAt(engine::Object* target);
    void StartUpPointAt(engine::Object* target);

  private:
    // The two halves of stage 3.
    // (Waits are written out as loops: a closure made in a co_await expression is destroyed
    // twice by g++ 12, which corrupts the references it holds.)
    engine::Routine VisitStorageShelves();
    engine::Routine StockKitchenShelves();

    // The point of way point `currentTransform`; null when out of range or gone.
    engine::Transform* CurrentPoint() const;
    engine::Transform* PlayerTransform() const;
    // The player's carried stack: the one under the money-flow object.
    PickUpObjects* PlayerStack() const;
    // The till's cash pile: the first under the till that `kassa` is part of.
    CashHolder* TillCash() const;
    // Where stage 4 has the player bring the blank: the oven's bake zone (a Process zone among
    // its objects, active) when it has one, else its first input slot.
    engine::Transform* OvenInput(const Furnace& oven) const;
    bool PlayerWithin(const engine::Transform& point, float distance) const;
    // The player is within `distance` of `point`, or the point is gone.
    bool Reached(const engine::Ref<engine::Transform>& point, float distance) const;
    // The path line from the player to `target`.
    void DrawPathTo(engine::Transform& target);
    void StopPath();
    void HidePointer();
    // A way point without a point (or past the last): on to the next, or to stage 3.
    void PassWayPoint();
};

}  // namespace cafe

#pragma once
// Building: everything the player can buy in the cafe. While for sale it shows a ghost (the
// demo object) with its remaining price; standing in its purchase zone drains the wallet into
// it in small ticks, and at zero the real object (the main object) pops up, the buildings that
// follow it in the unlock chain become available and the purchase is saved. A partial payment
// stays paid, also across restarts.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class BoxCollider;
class Collider;
class Text;
}  // namespace engine

namespace cafe {

class Building : public engine::Behaviour {
  public:
    int buildingId = 0;          // saved keys are built from it; negative: outside the chain
    int previousBuildingId = 0;  // the building whose purchase makes this one available
    int buildingCost = 0;        // the price still to pay
    int buildingLevel = 0;       // 0: not bought; buying is the first upgrade
    int maxBuildingLevel = 1;    // no step reads it
    bool isBuilt = false;        // no step reads it
    engine::Ref<engine::GameObject> mainObject;  // the real building, inactive until bought
    // The ghost shown while for sale: its first child is where paid money flies to, its box
    // collider is the purchase zone.
    engine::Ref<engine::GameObject> demoObject;
    float popUpSpeedMod = 1;
    float popUpSpeedModRoom = 1;  // the room pop-up of the storage room and the second hall
    bool isInRange = false;       // the player stands in the purchase zone
    engine::Ref<engine::BoxCollider> buildCollider;          // the demo object's, taken at start
    engine::Ref<engine::BoxCollider> actionCollider;         // the station's action zone
    std::vector<engine::Ref<engine::GameObject>> workerPan;  // switched on with every upgrade
    engine::Ref<engine::Text> cost;                          // shows buildingCost

    // Creation step: restores the bought state or the price still owed.
    void Awake() override;
    void Start() override;
    // Shows the price, then either re-runs the first upgrade of a bought building or opens
    // the purchase zone.
    virtual void InitializeBuilding();
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // Starts the purchase when the player is in range.
    virtual void Unlock();
    // Springs `obj` up from flat to 120 % of its height and settles it back, then switches on
    // the navigation obstacles under the main object.
    virtual engine::Routine PupUpEffect(engine::Ref<engine::GameObject> obj);
    // Drains the wallet into this building in ticks while the player stands in its zone.
    virtual engine::Routine PayBuilding();
    // Buys the building (at level 0) or raises its level.
    virtual void UpgradeBuilding();
    // Moves the action zone out of the characters' reach (false) or back (true).
    virtual void SetActionCollider(bool state);
    // Saves the bought state (true) or the price still owed (false).
    virtual void JoinString(bool bought);

    int GetBuildingLevel() const { return buildingLevel; }
    void PupUpExternal(engine::GameObject& obj);
    void PupUpExternal(engine::GameObject* obj);  // for content and scripts

    // The amount one tick of a purchase adds to the price: -(price / 80), at least 1 away
    // from zero.
    static int TickAmount(int price);

    // A purchase cut off by switching the building off must not keep the next one out.
    void OnDisable() override;

  protected:
    void ShowCost();
    // Stops the stream of money packs and saves what is still owed.
    void StopAndSave();

  private:
    // A purchase is draining the wallet: stepping out and back in between two ticks must not
    // start a second drain beside it (twice the speed, and one tick paid over the price).
    bool paying_ = false;
};

}  // namespace cafe

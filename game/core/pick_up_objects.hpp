#pragma once
// PickUpObjects: the pile of items a character (the player, a worker, a customer) carries in
// front of it, bottom first, on a holder child of the character. Items are re-parented under
// the holder and piled by their collider heights; the first item puts the character into its
// carrying pose and the last one out of it. It refuses only by count.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/layer_mask.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Animator;
}

namespace cafe {

class PickUpObjects : public engine::Behaviour {
  public:
    engine::LayerMask mask;                                  // no step reads it
    std::vector<engine::Ref<engine::GameObject>> inventory;  // index 0 at the bottom
    std::vector<float> heights;                              // parallel to inventory
    int maxCountObjects = 8;
    int bonusCapacity = 0;   // no step reads it
    float holderHeight = 0;  // Y size of the holder's box collider
    bool isPlayer = false;   // the holder sits under the player
    bool isCook = false;     // never touches the carrying pose
    engine::Ref<engine::Animator> anim;
    int maxBottleBoxes = 3;
    int currentBottleBoxes = 0;

    // Items that jump off a shelf: lands the item's middle on top of the pile with a hop of
    // `jumpPower`. False when the stack is full or holds its last bottle box.
    bool PickUpNoCopy(engine::GameObject& toPick, float jumpPower);
    // Items handed out by the prep table and the oven, and a customer's bottle: lands the item
    // on the top of the pile. Does nothing when full.
    void PickUpNoCopy(engine::GameObject& toPick);
    // Takes entry `objId` out (the caller moves or destroys the item); what lay above drops by
    // its height at once.
    void RemoveObjectFromList(int objId);
    void AddObjectToList(engine::GameObject& newObj);
    // Negative when the capacity was lowered under the count.
    int GetEmptySpace() const;
    int GetEmptySpaceForBoxes() const;
    // Shows or hides every mesh renderer under the holder (the carried items).
    void SetVisible(bool state);
    // The first animator among the children of the nearest rigid body above the holder.
    void ConnectAnimator();
    // Where the next item's base rests: the carried heights plus half the holder's height.
    float GetHeightSum() const;
    float heightSum() const { return GetHeightSum(); }
    int count() const { return static_cast<int>(inventory.size()); }

    // For content and scripts (null: nothing happens).
    void PickUpNoCopy(engine::GameObject* toPick);

    // The height an item takes on a pile: the Y size of its first box collider (unscaled).
    static float HeightOf(const engine::GameObject& item);

    void Start() override;

  private:
    void HoldingOn();
    void HoldingOff();
    void RecountBottleBoxes();
};

}  // namespace cafe

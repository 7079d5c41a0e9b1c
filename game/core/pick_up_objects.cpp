/*
 * Keeps a vertical pile of carried items in two lists that share an index, one for the objects and
 * one for their heights. A pickup tests the limits, puts the item under the holder, reads the
 * current pile height, starts a hop through Tweens and only then records the new height. A removal
 * lowers what lies above, then erases the same index from both lists. The carrying pose follows
 * the change between empty and not empty, blended by SoftAnimTransition when that can run. Bottle
 * boxes count against a second limit, tracked by a counter that must match the boxes in the list.
 */
#include "game/core/pick_up_objects.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween_system.hpp"
#include "game/core/player_movement.hpp"
#include "game/core/soft_anim_transition.hpp"
#include "game/core/tweens.hpp"
#include "game/minigames/bottle_box.hpp"
#include "game/progression/settings.hpp"

namespace cafe {

using namespace engine;

namespace {

// The settings' pulse (type 0: light), given only while the player has haptics on.
void Vibrate(int type) { Settings::Pulse(type); }

// Null counts as no bottle box, so references to destroyed items can be passed straight in.
bool IsBottleBox(const GameObject* item) { return item && item->GetComponent<BottleBox>(); }

}  // namespace

// The second lookup, with the flag set, runs only when the first finds nothing. An item with no
// box collider gets height 0 and adds nothing to the pile.
float PickUpObjects::HeightOf(const GameObject& item) {
    const BoxCollider* box = item.GetComponentInChildren<BoxCollider>();
    if (!box) box = item.GetComponentInChildren<BoxCollider>(true);
    return box ? box->size().y : 0.0f;
}

// The holder's height is read once here, so a later change to its collider does not move the
// pile's base.
void PickUpObjects::Start() {
    isPlayer = GetComponentInParent<PlayerMovement>() != nullptr;
    ConnectAnimator();
    const BoxCollider* box = GetComponent<BoxCollider>();
    holderHeight = box ? box->size().y : 0.0f;
}

// Can be called again to point at another animator. With no rigid body above the holder the
// reference becomes null, and the pose methods then do nothing.
void PickUpObjects::ConnectAnimator() {
    const Rigidbody* body = GetComponentInParent<Rigidbody>();
    anim = Ref<Animator>(body ? body->GetComponentInChildren<Animator>() : nullptr);
}

bool PickUpObjects::PickUpNoCopy(GameObject& toPick, float jumpPower) {
    // Tested before the item is added, because an empty list is what marks this as the first item.
    if (inventory.empty() && !isCook && anim) HoldingOn();
    // The overall limit comes before the box limit, so a box refused here has not raised the box
    // counter.
    if (count() >= maxCountObjects) return false;
    if (IsBottleBox(&toPick)) {
        if (currentBottleBoxes >= maxBottleBoxes) return false;
        ++currentBottleBoxes;
    }
    if (isPlayer) Vibrate(0);
    const float height = HeightOf(toPick);
    Transform& item = toPick.transform();
    item.SetParent(&transform(), true);
    // Rotation and scale are reset after the re-parenting because both are relative to the parent.
    item.set_localRotation(Identity());
    item.set_localScale(vec::one);
    AddObjectToList(toPick);
    // GetHeightSum must be read before the new height is pushed, or the item would be lifted by
    // its own height as well. With a holder height of 0.2, carried heights 0.5 and 0.5 and a new
    // item of 0.4, the target is 0.1 + 1.0 + 0.2 = 1.3.
    const float yTarget = GetHeightSum() + height * 0.5f;
    // Without an active effects object the item goes straight to its place on the pile.
    if (!Tweens::Instance || Tweens::Instance->Pick(yTarget, toPick, jumpPower) == 0)
        item.set_localPosition({0, yTarget, 0});
    heights.push_back(height);
    return true;
}

void PickUpObjects::PickUpNoCopy(GameObject& toPick) {
    // No animator test here: a character without one still picks up (the pose is skipped).
    if (inventory.empty() && !isCook) HoldingOn();
    if (count() >= maxCountObjects) return;
    if (isPlayer) Vibrate(0);
    if (IsBottleBox(&toPick)) {
        if (currentBottleBoxes >= maxBottleBoxes) return;
        ++currentBottleBoxes;
    }
    const float height = HeightOf(toPick);
    Transform& item = toPick.transform();
    item.SetParent(&transform(), true);
    item.set_localRotation(Identity());
    item.set_localScale(vec::one);
    AddObjectToList(toPick);
    // Unlike the overload with a jump power, no half height is added: the item's origin itself
    // lands on the top of the pile.
    const float yTarget = GetHeightSum();
    if (!Tweens::Instance || Tweens::Instance->Pick(yTarget, toPick) == 0)
        item.set_localPosition({0, yTarget, 0});
    // Completes the entry begun by AddObjectToList; from here the two lists have equal length
    // again.
    heights.push_back(height);
}

void PickUpObjects::PickUpNoCopy(GameObject* toPick) {
    if (toPick) PickUpNoCopy(*toPick);
}

void PickUpObjects::RemoveObjectFromList(int objId) {
    // On an empty pile every index is refused. A refused call leaves the pile, the counter and the
    // pose as they were.
    if (objId < 0 || objId >= count()) {
        Log::Info("PickUpObjects on '{}': no entry {} among {} carried items", gameObject().name,
                  objId, count());
        return;
    }
    const std::size_t index = static_cast<std::size_t>(objId);
    // Copied before the erase below, since the loop needs it for each item above. With heights
    // 0.2, 0.3 and 0.4, removing index 1 lowers the top item by 0.3.
    const float removedHeight = heights[index];
    for (std::size_t i = index + 1; i < inventory.size(); ++i) {
        GameObject* above = inventory[i].get();
        // A destroyed item is skipped here but keeps its place in both lists, and its height still
        // counts, until its own index is removed.
        if (!above) continue;
        Transform& t = above->transform();
        // An item still hopping onto the pile would land on its old place and leave a gap:
        // its hop ends at once, then it drops with the rest.
        if (TweenSystem* tweens = TweenSystem::For(t)) tweens->KillAll(t, true);
        t.set_position(t.position() - Vector3(0, removedHeight, 0));
    }
    if (isPlayer) Vibrate(0);
    // Read before the erase, while the index still points at the removed entry; afterwards the
    // pointer serves only for the null test.
    const GameObject* removed = inventory[index].get();
    if (IsBottleBox(removed)) --currentBottleBoxes;
    inventory.erase(inventory.begin() + objId);
    // Both lists must lose the same index, or later heights would belong to the wrong items.
    heights.erase(heights.begin() + objId);
    // A box destroyed while carried can no longer say what it was: count the boxes still
    // carried, so its slot is not lost for good.
    if (!removed) RecountBottleBoxes();
    // Tested after the erase, so it is the last item leaving that ends the pose.
    if (inventory.empty() && !isCook) HoldingOff();
}

// Adds to the object list only. The caller must push the matching height afterwards, as both
// pickups do.
void PickUpObjects::AddObjectToList(GameObject& newObj) { inventory.emplace_back(&newObj); }

// Counts from zero instead of adjusting the old value, because a destroyed entry no longer shows
// whether it was a box. If three boxes were counted and a destroyed one has just been erased, the
// result is 2.
void PickUpObjects::RecountBottleBoxes() {
    currentBottleBoxes = 0;
    for (const Ref<GameObject>& item : inventory)
        if (IsBottleBox(item.get())) ++currentBottleBoxes;
}

int PickUpObjects::GetEmptySpace() const { return maxCountObjects - count(); }

// A box needs room here and in GetEmptySpace too, since the pickups test both limits.
int PickUpObjects::GetEmptySpaceForBoxes() const { return maxBottleBoxes - currentBottleBoxes; }

// Affects the renderers found at the time of the call; the pile's lists and heights stay
// unchanged, and an item picked up later keeps its own renderer state.
void PickUpObjects::SetVisible(bool state) {
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true)) r->set_enabled(state);
}

// The result is used as a local Y under the holder. An empty pile gives half the holder's height:
// 0.1 for a holder of 0.2, and 0.8 once heights 0.3 and 0.4 are recorded.
float PickUpObjects::GetHeightSum() const {
    float sum = 0;
    for (float h : heights) sum += h;
    return sum + holderHeight * 0.5f;
}

// The animator flag changes at once, while the layer weight is left to the blend. A returned id of
// 0 means no blend started, so the weight has to be written here.
void PickUpObjects::HoldingOn() {
    Animator* animator = anim.get();
    if (!animator) return;
    animator->SetBool("Holding", true);
    // Without an active blend object the pose is switched at once.
    if (!SoftAnimTransition::Instance || SoftAnimTransition::Instance->StartAnim(*animator) == 0)
        animator->SetLayerWeight(SoftAnimTransition::kLayer, 1);
}

void PickUpObjects::HoldingOff() {
    Animator* animator = anim.get();
    if (!animator) return;
    animator->SetBool("Holding", false);
    if (!SoftAnimTransition::Instance || SoftAnimTransition::Instance->StopAnim(*animator) == 0)
        animator->SetLayerWeight(SoftAnimTransition::kLayer, 0);
}

CAFE_REGISTER(PickUpObjects) {
    type.Base<Behaviour>()
        .Field("mask", &PickUpObjects::mask)
        .Field("inventory", &PickUpObjects::inventory)
        .Field("heights", &PickUpObjects::heights)
        .Field("maxCountObjects", &PickUpObjects::maxCountObjects)
        .Field("bonusCapacity", &PickUpObjects::bonusCapacity)
        .Field("holderHeight", &PickUpObjects::holderHeight)
        .Field("isPlayer", &PickUpObjects::isPlayer)
        .Field("isCook", &PickUpObjects::isCook)
        .Field("anim", &PickUpObjects::anim)
        .Field("maxBottleBoxes", &PickUpObjects::maxBottleBoxes)
        .Field("currentBottleBoxes", &PickUpObjects::currentBottleBoxes)
        .Property<float>("heightSum", [](PickUpObjects& p) { return p.GetHeightSum(); })
        .Method("PickUpNoCopy",
                static_cast<void (PickUpObjects::*)(GameObject*)>(&PickUpObjects::PickUpNoCopy))
        .Method("RemoveObjectFromList", &PickUpObjects::RemoveObjectFromList)
        .Method("GetEmptySpace", &PickUpObjects::GetEmptySpace)
        .Method("GetEmptySpaceForBoxes", &PickUpObjects::GetEmptySpaceForBoxes)
        .Method("SetVisible", &PickUpObjects::SetVisible)
        .Method("ConnectAnimator", &PickUpObjects::ConnectAnimator)
        .Method("GetHeightSum", &PickUpObjects::GetHeightSum);
}

}  // namespace cafe

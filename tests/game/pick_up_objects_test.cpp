// The carried stack: refusals by count and by bottle boxes, the pile's geometry, the carrying
// pose blended in with the first item and out with the last, and the light pulses of the
// player's own stack.
#include "game/core/pick_up_objects.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/services/services.hpp"
#include "engine/tween/tween_system.hpp"
#include "game/core/player_movement.hpp"
#include "game/core/soft_anim_transition.hpp"
#include "game/core/tweens.hpp"
#include "game/minigames/bottle_box.hpp"

using namespace engine;
using namespace cafe;

namespace {

// The pile starts at half this height above the holder's origin, so 0.1 is the base in the sums
// below.
constexpr float kHolderHeight = 0.2f;

// A character as the cafe builds one: a body with a rigid body, a model with an animator
// that has the carrying layer 1, and the holder with its box collider and the stack.
struct Character {
    // Pointers into the scene, which owns the objects; they are good for as long as the character
    // lives.
    GameObject* root = nullptr;
    Animator* anim = nullptr;
    PickUpObjects* stack = nullptr;
};

class CarriedStack : public ::testing::Test {
  protected:
    // Both effect components share one object, so making it inactive or destroying it takes away
    // the hops and the pose blending together. The services are reset so that each test starts
    // with no recorded pulses.
    CarriedStack() {
        engine.SetFixedFrameTime(1.0f / 60.0f);
        Services::Reset();
        GameObject& effects = scene().Create("Effects");
        effects.AddComponent<Tweens>();
        effects.AddComponent<SoftAnimTransition>();
    }

    Scene& scene() { return engine.scene(); }

    Character MakeCharacter(bool cook = false, bool player = false) {
        Character c;
        c.root = &scene().Create("Character");
        // Kinematic, so gravity does not pull the character down while the tests compare world
        // positions.
        c.root->AddComponent<Rigidbody>().isKinematic = true;
        if (player) c.root->AddComponent<PlayerMovement>();
        GameObject& model = scene().Create("Model", &c.root->transform());
        // The model is inactive while the animator is added and given its second layer, so layer 1
        // exists by the time the animator becomes active.
        model.SetActive(false);
        c.anim = &model.AddComponent<Animator>();
        c.anim->layerCount = 2;
        model.SetActive(true);
        GameObject& holder = scene().Create("Holder", &c.root->transform());
        holder.transform().set_localPosition({0, 1, 0.6f});
        BoxCollider& box = holder.AddComponent<BoxCollider>();
        box.set_size({0.6f, kHolderHeight, 0.6f});
        box.set_isTrigger(true);
        c.stack = &holder.AddComponent<PickUpObjects>();
        // Set before the start step runs, so the stack sees its role from its first frame.
        c.stack->isCook = cook;
        engine.Frame();  // the stack's start step
        return c;
    }

    GameObject& MakeItem(float height, Vector3 at = {3, 0, 0}, bool bottleBox = false) {
        GameObject& item = scene().Create("Item");
        item.transform().set_position(at);
        // The box's height is what the stack takes as the item's height; tests choose it to make
        // the pile's sums easy to follow.
        item.AddComponent<BoxCollider>().set_size({0.3f, height, 0.3f});
        GameObject& look = scene().Create("Look", &item.transform());
        look.AddComponent<MeshRenderer>();
        if (bottleBox) item.AddComponent<BottleBox>();
        return item;
    }

    void RunPhysicsSteps(int steps) {
        // Waits on the engine's own step count, because frames and physics steps run at different
        // rates and the pose blend advances per physics step.
        const auto target = engine.clock().fixedStepCount + static_cast<std::uint64_t>(steps);
        while (engine.clock().fixedStepCount < target) engine.Frame();
    }

    Engine engine;
};

// Both ways onto a stack, so each case runs through the shelves' and the ovens' pick-up.
enum class Way { FromShelf, HandedOut };
// The handed-out form is called as a statement, so success is read from the inventory having
// grown. That gives both forms one answer and lets one test body cover them.
bool PickUp(PickUpObjects& stack, GameObject& item, Way way) {
    if (way == Way::FromShelf) return stack.PickUpNoCopy(item, 0.5f);
    const std::size_t before = stack.inventory.size();
    stack.PickUpNoCopy(item);
    return stack.inventory.size() > before;
}
const Way kWays[] = {Way::FromShelf, Way::HandedOut};

TEST_F(CarriedStack, PickUpAtFullCapacityIsRefusedAndLeavesTheItemUnparented) {
    for (Way way : kWays) {
        SCOPED_TRACE(way == Way::FromShelf ? "from a shelf" : "handed out");
        Character c = MakeCharacter();
        c.stack->maxCountObjects = 2;
        ASSERT_TRUE(PickUp(*c.stack, MakeItem(0.2f), way));
        ASSERT_TRUE(PickUp(*c.stack, MakeItem(0.2f), way));
        // Placed away from the other items, so that a refusal which still moved it would show up
        // in its position.
        GameObject& third = MakeItem(0.2f, {5, 0, 2});
        EXPECT_FALSE(PickUp(*c.stack, third, way));
        EXPECT_EQ(third.transform().parent(), nullptr);
        EXPECT_EQ(third.transform().position(), Vector3(5, 0, 2));
        EXPECT_EQ(c.stack->inventory.size(), 2u);
        // The inventory and the heights are parallel lists; a refusal that added to one of them
        // would shift every later removal.
        EXPECT_EQ(c.stack->heights.size(), 2u);
        EXPECT_EQ(c.stack->GetEmptySpace(), 0);
    }
}

TEST_F(CarriedStack, FourthBottleBoxIsRefusedWithFreeSlotsUntilOneLeaves) {
    for (Way way : kWays) {
        SCOPED_TRACE(way == Way::FromShelf ? "from a shelf" : "handed out");
        Character c = MakeCharacter();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(PickUp(*c.stack, MakeItem(0.4f, {3, 0, 0}, true), way));
        EXPECT_EQ(c.stack->currentBottleBoxes, 3);
        EXPECT_EQ(c.stack->GetEmptySpaceForBoxes(), 0);

        GameObject& fourth = MakeItem(0.4f, {4, 0, 0}, true);
        EXPECT_FALSE(PickUp(*c.stack, fourth, way));
        EXPECT_EQ(fourth.transform().parent(), nullptr);
        // Three slots are used and five are free, so the refusal comes from the box limit and not
        // from the item count.
        EXPECT_EQ(c.stack->GetEmptySpace(), 5);
        EXPECT_TRUE(PickUp(*c.stack, MakeItem(0.2f), way)) << "other items still fit";

        // Entry 1 is one of the three boxes. Its removal must lower the box count as well, after
        // which the very item refused before is accepted.
        c.stack->RemoveObjectFromList(1);
        EXPECT_EQ(c.stack->currentBottleBoxes, 2);
        EXPECT_TRUE(PickUp(*c.stack, fourth, way));
        EXPECT_EQ(c.stack->currentBottleBoxes, 3);
    }
}

TEST_F(CarriedStack, BottleBoxDestroyedWhileCarriedGivesItsSlotBackWhenItsEntryLeaves) {
    Character c = MakeCharacter();
    // The entries will be box, box, plain item, box. The first box is then destroyed while the
    // stack still lists it.
    GameObject& lost = MakeItem(0.4f, {3, 0, 0}, true);
    ASSERT_TRUE(c.stack->PickUpNoCopy(lost, 0.5f));
    ASSERT_TRUE(c.stack->PickUpNoCopy(MakeItem(0.4f, {3, 0, 0}, true), 0.5f));
    ASSERT_TRUE(c.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f));
    ASSERT_TRUE(c.stack->PickUpNoCopy(MakeItem(0.4f, {3, 0, 0}, true), 0.5f));
    engine::Destroy(lost);
    engine.Frame();
    // The entry stays in the list with an empty reference, so indexes do not shift until it is
    // removed explicitly.
    ASSERT_FALSE(c.stack->inventory[0]);

    // The object can no longer be asked whether it was a box, yet the count must drop from 3 to 2,
    // or its slot would be lost for good.
    c.stack->RemoveObjectFromList(0);
    EXPECT_EQ(c.stack->currentBottleBoxes, 2) << "the two boxes still carried";
    EXPECT_EQ(c.stack->GetEmptySpaceForBoxes(), 1);
    EXPECT_TRUE(c.stack->PickUpNoCopy(MakeItem(0.4f, {3, 0, 0}, true), 0.5f));
}

TEST_F(CarriedStack, LoweredCapacityMakesEmptySpaceNegativeAndRefusesUntilEnoughLeave) {
    Character c = MakeCharacter();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(c.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f));
    c.stack->maxCountObjects = 3;
    // 3 allowed minus 5 carried is -2. The value is not held at zero, so callers have to treat
    // anything below 1 as full.
    EXPECT_EQ(c.stack->GetEmptySpace(), -2);
    EXPECT_FALSE(c.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f));
    // Taken from the top down, so the index of the next one stays valid. Two removals bring the
    // space to 0, which still refuses; the third opens a slot.
    c.stack->RemoveObjectFromList(4);
    c.stack->RemoveObjectFromList(3);
    EXPECT_EQ(c.stack->GetEmptySpace(), 0);
    EXPECT_FALSE(c.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f));
    c.stack->RemoveObjectFromList(2);
    EXPECT_TRUE(c.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f));
}

TEST_F(CarriedStack, ItemsLandOnTheHeightsBelowThemWithTheirPoseReset) {
    // A shelf's item lands with its middle on the pile; a handed-out one on the pile's top.
    struct Case {
        Way way;
        float firstY, secondY;
    };
    // The base is 0.1. From a shelf the first item rests at 0.1 + 0.15 = 0.25 and the second at
    // 0.1 + 0.3 + 0.25 = 0.65. Handed out, they rest at 0.1 and 0.4, with no half height added.
    const Case cases[] = {
        {Way::FromShelf, kHolderHeight * 0.5f + 0.15f, kHolderHeight * 0.5f + 0.3f + 0.25f},
        {Way::HandedOut, kHolderHeight * 0.5f, kHolderHeight * 0.5f + 0.3f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.way == Way::FromShelf ? "from a shelf" : "handed out");
        Character c = MakeCharacter();
        // The turned character makes local and world axes differ, so a pose reset in world space
        // instead of under the holder would fail.
        c.root->transform().set_eulerAngles({0, 90, 0});
        GameObject& first = MakeItem(0.3f, {2, 0, 2});
        GameObject& second = MakeItem(0.5f, {-2, 0, 1});
        // Doubled in size on purpose: the scale must go back to one, and the item must count as
        // 0.5 high and not 1.0.
        second.transform().set_localScale({2, 2, 2});
        second.transform().set_eulerAngles({0, 45, 0});
        ASSERT_TRUE(PickUp(*c.stack, first, k.way));
        ASSERT_TRUE(PickUp(*c.stack, second, k.way));
        EXPECT_EQ(second.transform().localScale(), vec::one);
        EXPECT_EQ(second.transform().localRotation(), Identity());
        EXPECT_EQ(second.transform().parent(), &c.stack->transform());
        // Checked before the hops end, so heights are booked at the pick-up: 0.1 + 0.3 + 0.5 =
        // 0.9.
        EXPECT_FLOAT_EQ(c.stack->GetHeightSum(), kHolderHeight * 0.5f + 0.8f);
        engine.RunSeconds(0.5);
        EXPECT_NEAR(first.transform().localPosition().y, k.firstY, 1e-5f);
        EXPECT_NEAR(second.transform().localPosition().y, k.secondY, 1e-5f);
        EXPECT_NEAR(second.transform().localPosition().x, 0, 1e-5f);
        EXPECT_NEAR(second.transform().localPosition().z, 0, 1e-5f);
    }
}

TEST_F(CarriedStack, RemovingTheBottomOfThreeLowersTheOthersByExactlyItsHeight) {
    Character c = MakeCharacter();
    std::vector<GameObject*> items;
    for (float h : {0.3f, 0.5f, 0.2f}) {
        items.push_back(&MakeItem(h));
        ASSERT_TRUE(c.stack->PickUpNoCopy(*items.back(), 0.5f));
    }
    // The hops must be over first, so that the positions read next are resting places.
    engine.RunSeconds(0.5);
    const Vector3 middle = items[1]->transform().position();
    const Vector3 top = items[2]->transform().position();

    c.stack->RemoveObjectFromList(0);

    // No frame runs after the removal, so the drop is immediate: each item above moves down by the
    // removed 0.3, and not by its own height.
    EXPECT_FLOAT_EQ(items[1]->transform().position().y, middle.y - 0.3f);
    EXPECT_FLOAT_EQ(items[2]->transform().position().y, top.y - 0.3f);
    EXPECT_FLOAT_EQ(items[1]->transform().position().x, middle.x);
    EXPECT_EQ(items[0]->transform().parent(), &c.stack->transform()) << "the caller moves it";
    ASSERT_EQ(c.stack->inventory.size(), 2u);
    EXPECT_EQ(c.stack->inventory[0].get(), items[1]);
    EXPECT_EQ(c.stack->heights, (std::vector<float>{0.5f, 0.2f}));
}

TEST_F(CarriedStack, RemovingTheBottomWhileTheOthersStillHopLeavesNoGap) {
    for (Way way : kWays) {
        SCOPED_TRACE(way == Way::FromShelf ? "from a shelf" : "handed out");
        Character c = MakeCharacter();
        std::vector<GameObject*> items;
        for (float h : {0.3f, 0.5f, 0.2f}) {
            items.push_back(&MakeItem(h));
            ASSERT_TRUE(PickUp(*c.stack, *items.back(), way));
        }
        // One frame in, the items are between their start and their place. Lowering just their
        // current position would not be enough, as the hop would still end at the old height and
        // leave a gap.
        engine.Frame();  // the hops are under way

        c.stack->RemoveObjectFromList(0);
        engine.RunSeconds(0.5);

        const float base = kHolderHeight * 0.5f;
        const float lift = way == Way::FromShelf ? 0.5f : 0.0f;  // half the item's height
        // With base 0.1, shelf items end at 0.1 + 0.25 = 0.35 and 0.1 + 0.5 + 0.1 = 0.7;
        // handed-out ones end at 0.1 and 0.6.
        EXPECT_NEAR(items[1]->transform().localPosition().y, base + lift * 0.5f, 1e-5f);
        EXPECT_NEAR(items[2]->transform().localPosition().y, base + 0.5f + lift * 0.2f, 1e-5f);
    }
}

TEST_F(CarriedStack, RemovingTheTopMovesNothingAndAnUnknownEntryIsSkipped) {
    Character c = MakeCharacter();
    GameObject& bottom = MakeItem(0.3f);
    GameObject& top = MakeItem(0.4f);
    c.stack->PickUpNoCopy(bottom, 0.5f);
    c.stack->PickUpNoCopy(top, 0.5f);
    engine.RunSeconds(0.5);
    const Vector3 before = bottom.transform().position();
    c.stack->RemoveObjectFromList(1);
    // With one item left, both 5 and -1 are out of range; each must leave the inventory and the
    // heights as they are.
    c.stack->RemoveObjectFromList(5);
    c.stack->RemoveObjectFromList(-1);
    EXPECT_EQ(bottom.transform().position(), before);
    EXPECT_EQ(c.stack->inventory.size(), 1u);
    EXPECT_EQ(c.stack->heights.size(), 1u);
}

TEST_F(CarriedStack, FirstItemBlendsTheCarryingPoseInAndTheLastOneOut) {
    Character c = MakeCharacter();
    GameObject& a = MakeItem(0.2f);
    GameObject& b = MakeItem(0.2f);
    c.stack->PickUpNoCopy(a, 0.5f);
    EXPECT_TRUE(c.anim->GetBool("Holding"));
    RunPhysicsSteps(1);
    // The weight rises by two per second of physics time, so a single step adds twice the step
    // length.
    EXPECT_FLOAT_EQ(c.anim->GetLayerWeight(1), 2 * Time::fixedDeltaTime());
    // The second item arrives during the blend and must not restart it: 1 + 24 steps are 25, and
    // the weight is full exactly then.
    c.stack->PickUpNoCopy(b);
    RunPhysicsSteps(24);
    EXPECT_EQ(c.anim->GetLayerWeight(1), 1.0f) << "full after half a second of physics";

    c.stack->RemoveObjectFromList(0);
    // One item remains, so the pose is kept. The remaining item has moved to entry 0, which is why
    // the next removal uses index 0 again.
    EXPECT_TRUE(c.anim->GetBool("Holding"));
    RunPhysicsSteps(5);
    EXPECT_EQ(c.anim->GetLayerWeight(1), 1.0f) << "a stack that still holds an item keeps the pose";

    c.stack->RemoveObjectFromList(0);
    EXPECT_FALSE(c.anim->GetBool("Holding"));
    RunPhysicsSteps(1);
    // Blending out runs at the same rate from 1 downwards, and reaches zero after the same 25
    // steps.
    EXPECT_FLOAT_EQ(c.anim->GetLayerWeight(1), 1 - 2 * Time::fixedDeltaTime());
    RunPhysicsSteps(24);
    EXPECT_EQ(c.anim->GetLayerWeight(1), 0.0f);
}

TEST_F(CarriedStack, CookStackNeverTouchesTheCarryingPose) {
    Character c = MakeCharacter(true);
    // A value that neither blend would end on, so any touch on the layer by a cook's stack would
    // change it.
    c.anim->SetLayerWeight(1, 0.3f);
    c.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f);
    c.stack->PickUpNoCopy(MakeItem(0.2f));
    RunPhysicsSteps(30);
    c.stack->RemoveObjectFromList(1);
    c.stack->RemoveObjectFromList(0);
    RunPhysicsSteps(30);
    EXPECT_FALSE(c.anim->GetBool("Holding"));
    // Stronger than reading false: the flag must not have been written at all, not even to false.
    EXPECT_EQ(c.anim->bools.count("Holding"), 0u);
    EXPECT_EQ(c.anim->GetLayerWeight(1), 0.3f);
}

TEST_F(CarriedStack, RefusedFirstPickUpStillTakesThePose) {
    // The tutorial empties the player's capacity; the pose is taken before the count test.
    Character c = MakeCharacter();
    // No capacity at all, so the first pick-up is refused with an empty inventory, and the pose is
    // still switched on.
    c.stack->maxCountObjects = 0;
    EXPECT_FALSE(c.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f));
    EXPECT_TRUE(c.anim->GetBool("Holding"));
}

TEST_F(CarriedStack, CharacterWithoutAnimatorStillPicksUpEitherWay) {
    // No parent, animator or collider here. Without a box the base is 0, so the height sum is just
    // 0.2 + 0.3 = 0.5.
    GameObject& holder = scene().Create("Holder");
    PickUpObjects& stack = holder.AddComponent<PickUpObjects>();
    engine.Frame();
    EXPECT_FALSE(stack.anim);
    EXPECT_TRUE(stack.PickUpNoCopy(MakeItem(0.2f), 0.5f));
    stack.PickUpNoCopy(MakeItem(0.3f));
    EXPECT_EQ(stack.inventory.size(), 2u);
    EXPECT_FLOAT_EQ(stack.GetHeightSum(), 0.5f);
    // The second call uses index 0 again because the list closes up after the first; the last
    // removal would end the pose and must cope with there being no animator.
    stack.RemoveObjectFromList(0);
    stack.RemoveObjectFromList(0);
    EXPECT_TRUE(stack.inventory.empty());
}

TEST_F(CarriedStack, ConnectAnimatorFollowsTheActiveSkin) {
    Character c = MakeCharacter();
    EXPECT_EQ(c.stack->anim.get(), c.anim);
    GameObject& skin = scene().Create("Skin2", &c.root->transform());
    Animator& other = skin.AddComponent<Animator>();
    // The old skin is switched off before reconnecting, so the new animator is the active one to
    // be found under the character.
    c.anim->gameObject().SetActive(false);
    c.stack->ConnectAnimator();
    EXPECT_EQ(c.stack->anim.get(), &other);
}

TEST_F(CarriedStack, SetVisibleHidesAndShowsEveryCarriedLook) {
    Character c = MakeCharacter();
    c.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f);
    c.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f);
    // The list is taken once, before hiding, and covers inactive objects too, so both loops look
    // at the same two renderers.
    const auto looks = c.stack->GetComponentsInChildren<MeshRenderer>(true);
    ASSERT_EQ(looks.size(), 2u);
    c.stack->SetVisible(false);
    for (MeshRenderer* r : looks) EXPECT_FALSE(r->enabled());
    c.stack->SetVisible(true);
    for (MeshRenderer* r : looks) EXPECT_TRUE(r->enabled());
}

TEST_F(CarriedStack, OnlyThePlayersStackPulsesOnEveryPickAndRemoval) {
    // A cast to a reference throws if the service is of another type, so the test stops here
    // instead of reading pulses that are not recorded.
    auto& haptics = dynamic_cast<LocalHaptics&>(Services::Haptics());
    Character worker = MakeCharacter();
    Character player = MakeCharacter(false, true);
    EXPECT_FALSE(worker.stack->isPlayer);
    ASSERT_TRUE(player.stack->isPlayer);

    worker.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f);
    worker.stack->RemoveObjectFromList(0);
    // Checked before the player's stack is used, as both stacks report to the same service and a
    // later count could not tell them apart.
    EXPECT_TRUE(haptics.pulses().empty());

    player.stack->PickUpNoCopy(MakeItem(0.2f), 0.5f);
    player.stack->PickUpNoCopy(MakeItem(0.2f));
    player.stack->RemoveObjectFromList(0);
    // Two pick-ups, one of each form, and one removal make exactly three light pulses.
    EXPECT_EQ(haptics.pulses(), (std::vector<HapticImpact>(3, HapticImpact::Light)));
}

TEST_F(CarriedStack, WithoutActiveEffectsItemsGoStraightToTheirPlaceAndThePoseSwitches) {
    enum class Effects { Destroyed, Inactive };
    // The inactive case comes first because it can be undone; once the effects object is destroyed
    // there is nothing left to switch off.
    for (Effects effects : {Effects::Inactive, Effects::Destroyed}) {
        SCOPED_TRACE(effects == Effects::Destroyed ? "destroyed" : "inactive");
        Tweens* tweens = Tweens::Instance;
        ASSERT_NE(tweens, nullptr);
        GameObject& effectsObject = tweens->gameObject();
        if (effects == Effects::Destroyed) {
            engine::Destroy(effectsObject);
            engine.Frame();
            ASSERT_EQ(Tweens::Instance, nullptr);
        } else {
            effectsObject.SetActive(false);
        }
        Character c = MakeCharacter();
        GameObject& item = MakeItem(0.4f);
        ASSERT_TRUE(c.stack->PickUpNoCopy(item, 0.5f));
        // No frame has run since the pick-up, so the item is placed directly at 0.1 + 0.2 = 0.3
        // instead of hopping there.
        EXPECT_EQ(item.transform().localPosition(), Vector3(0, kHolderHeight * 0.5f + 0.2f, 0));
        // The pose cannot be blended without the effects, so the layer goes straight to full, and
        // on the last removal straight to zero.
        EXPECT_EQ(c.anim->GetLayerWeight(1), 1.0f);
        GameObject& handed = MakeItem(0.2f);
        c.stack->PickUpNoCopy(handed);
        // The pile's top after one 0.4 item: 0.1 + 0.4 = 0.5, with no half height for a handed-out
        // item.
        EXPECT_EQ(handed.transform().localPosition(), Vector3(0, kHolderHeight * 0.5f + 0.4f, 0));
        c.stack->RemoveObjectFromList(1);
        c.stack->RemoveObjectFromList(0);
        EXPECT_FALSE(c.anim->GetBool("Holding"));
        EXPECT_EQ(c.anim->GetLayerWeight(1), 0.0f);
        if (effects == Effects::Inactive) effectsObject.SetActive(true);  // for the next case
    }
}

}  // namespace

// The resource magnet and spray on a collector: bodies on the pickable layers within the
// upward sweep are pulled in after a second and put away by layer once inside the zone; a
// drop bursts copies out that come back to the magnet.
#include "game/economy/resource_picker.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/services/services.hpp"
#include "game/economy/resource_mover.hpp"

using namespace engine;
using namespace cafe;

namespace {

// Builds a collector at the origin and resources around it. Tests either let time run, so that the
// sweep and the trigger zone act by themselves, or call the picker's methods directly to look at
// one decision alone.
class Magnet : public ::testing::Test {
  protected:
    Magnet() {
        // Haptic pulses pile up in the shared services, so they are cleared before and after each
        // test to keep exact comparisons valid.
        Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~Magnet() override { Services::Reset(); }

    // Layer 3 is the player's; other values make a collector that is not the player. The mask is
    // set after the component is added, so it must be in place before the first sweep.
    ResourcePicker& MakePicker(int layer = 3) {
        GameObject& owner = engine.scene().Create("Player");
        owner.set_layer(layer);
        owner.AddComponent<SphereCollider>().set_isTrigger(true);
        collector = &owner;
        ResourcePicker& picker = owner.AddComponent<ResourcePicker>();
        picker.pickable = LayerMask::Of({7, 14, 17});
        return picker;
    }
    // Without gravity the body rests where it was put, so a change of position comes from the
    // magnet or the burst.
    Rigidbody& MakeResource(Vector3 at, int layer = 7) {
        GameObject& res = engine.scene().Create("Coin");
        res.set_layer(layer);
        res.transform().set_position(at);
        res.AddComponent<SphereCollider>().set_radius(0.2f);
        Rigidbody& body = res.AddComponent<Rigidbody>();
        body.useGravity = false;
        return body;
    }
    const std::vector<HapticImpact>& pulses() {
        return dynamic_cast<LocalHaptics&>(Services::Haptics()).pulses();
    }

    Engine engine;
    GameObject* collector = nullptr;
};

TEST_F(Magnet, BodyInTheSweepIsPulledAfterASecondAndPutAwayInTheZone) {
    ResourcePicker& picker = MakePicker();
    // A Ref turns false once its object is destroyed, which a plain reference could not tell.
    Ref<Rigidbody> coin = &MakeResource({4, 0, 0});
    engine.RunSeconds(0.5);
    ASSERT_TRUE(picker.IsMagneted(coin.get()));
    // Already held by the magnet after half a second but not yet moved: the pull waits for the
    // first second to pass.
    EXPECT_FLOAT_EQ(coin->position().x, 4);
    engine.RunSeconds(1.0);
    GameObject& obj = coin->gameObject();
    EXPECT_FALSE(obj.activeSelf());
    EXPECT_EQ(obj.layer(), 11);
    // Put away near the collector rather than at x = 4, so the body really travelled before it was
    // switched off.
    EXPECT_LT(Magnitude(coin->position()), 1.5f);
    EXPECT_EQ(pulses(), std::vector<HapticImpact>{HapticImpact::Light});
    // Destroyed a whole number of seconds from 1 to 6 later.
    engine.RunSeconds(6.1);
    // 6.1 s outlasts the longest possible delay of 6 s, whichever delay was drawn.
    EXPECT_FALSE(coin);
}

TEST_F(Magnet, SweepReachesOnlyPickableLayersWithinItsReach) {
    ResourcePicker& picker = MakePicker();
    // The reach is longer upwards than sideways: 15 up is caught and 5 aside is caught, but 9
    // aside is not. The last body is the closest at 2, yet its layer 8 is not in the mask of 7, 14
    // and 17.
    Rigidbody& near = MakeResource({5, 0, 0});
    Rigidbody& high = MakeResource({0, 15, 0});
    Rigidbody& far = MakeResource({9, 0, 0});
    Rigidbody& wrongLayer = MakeResource({2, 0, 0}, 8);
    engine.Frame();
    // Sweeps right away, so the result does not depend on when the picker would sweep next.
    picker.MagnetCast();
    EXPECT_TRUE(picker.IsMagneted(&near));
    EXPECT_TRUE(picker.IsMagneted(&high));
    EXPECT_FALSE(picker.IsMagneted(&far));
    EXPECT_FALSE(picker.IsMagneted(&wrongLayer));
}

TEST_F(Magnet, BodyAlreadyPulledOrOnLayerFifteenIsNotGrabbedAgain) {
    ResourcePicker& picker = MakePicker();
    Rigidbody& coin = MakeResource({3, 0, 0});
    Rigidbody& kept = MakeResource({3, 0, 3}, 15);
    engine.Frame();
    picker.TryGrabNew(&coin.gameObject());
    // The second call finds the coin already in the list; a duplicate would make it count as two
    // pulled bodies. Layer 15 and null are turned away without a change.
    picker.TryGrabNew(&coin.gameObject());
    picker.TryGrabNew(&kept.gameObject());
    picker.TryGrabNew(nullptr);
    EXPECT_EQ(picker.magneted.size(), 1u);
    EXPECT_FALSE(picker.IsMagneted(&kept));
}

// One row of the layer table: who collects, what arrives in the zone, and the two outcomes that
// depend on them. The move to layer 11 is not a column because it happens in every row.
struct StayCase {
    const char* name;
    int pickerLayer;
    int resourceLayer;
    bool pulse;
    bool putAway;  // deactivated and destroyed later
};

// GoogleTest finds this overload by argument type and prints the row's name in a failure instead
// of its raw bytes.
void PrintTo(const StayCase& c, std::ostream* os) { *os << c.name; }

class ZoneStay : public Magnet, public ::testing::WithParamInterface<StayCase> {};

TEST_P(ZoneStay, LayerDecidesThePulseAndWhetherTheObjectIsPutAway) {
    const StayCase& c = GetParam();
    ResourcePicker& picker = MakePicker(c.pickerLayer);
    // Placed 20 away, outside the zone, so the only trigger call is the one made by hand below.
    Rigidbody& body = MakeResource({20, 0, 0}, 7);
    engine.Frame();
    picker.TryGrabNew(&body.gameObject());
    // The layer changes only after the grab, because a body on layer 15 would be refused by
    // TryGrabNew and the zone ignores bodies that are not pulled.
    body.gameObject().set_layer(c.resourceLayer);
    picker.OnTriggerStay(*body.GetComponent<SphereCollider>());
    EXPECT_EQ(body.gameObject().layer(), 11);
    // Layer 15 is the exception: it is moved to layer 11 but stays active.
    EXPECT_EQ(body.gameObject().activeSelf(), !c.putAway);
    EXPECT_EQ(pulses().size(), c.pulse ? 1u : 0u);
    if (c.putAway) {
        Ref<Rigidbody> ref = &body;
        engine.RunSeconds(6.1);
        EXPECT_FALSE(ref);
    }
}

// Layers 7 and 17 pulse only on the player, 14 and 15 pulse even on collector layer 0, and 9 stays
// quiet even on the player. GoogleTest uses each name as part of the test's name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Magnet, ZoneStay,
    ::testing::Values(StayCase{"CoinOnThePlayer", 3, 7, true, true},
                      StayCase{"CoinOnAnotherCollector", 0, 7, false, true},
                      StayCase{"WoodOnThePlayer", 3, 17, true, true},
                      StayCase{"CashierLayerAlwaysPulses", 0, 14, true, true},
                      StayCase{"LayerFifteenIsOnlyMoved", 0, 15, true, false},
                      StayCase{"OtherLayerIsPutAwayQuietly", 3, 9, false, true}),
    [](const ::testing::TestParamInfo<StayCase>& info) { return std::string(info.param.name); });

TEST_F(Magnet, BodyThatIsNotPulledIsLeftAloneInTheZone) {
    ResourcePicker& picker = MakePicker();
    Rigidbody& body = MakeResource({0, 0, 0}, 8);
    // The body sits in the middle of the zone for half a second, but layer 8 is never picked up,
    // so both the running trigger and the direct call leave it alone.
    engine.RunSeconds(0.5);
    picker.OnTriggerStay(*body.GetComponent<SphereCollider>());
    EXPECT_TRUE(body.gameObject().activeSelf());
    EXPECT_EQ(body.gameObject().layer(), 8);
}

// ---- the spray --------------------------------------------------------------------------

class Spray : public Magnet {
  protected:
    // Narrows the mask to layer 7 and hangs two looping streams under the collector. The coin
    // stream sits 1 above it, which is also the height where dropped coins appear.
    ResourceMover& MakeMover(int layer = 3) {
        ResourcePicker& picker = MakePicker(layer);
        picker.pickable = LayerMask::Of({7});
        coinPart = &engine.scene().Create("CoinStream", &collector->transform());
        coinPart->transform().set_localPosition({0, 1, 0});
        coinPart->AddComponent<ParticleEffect>().loop = true;
        woodPart = &engine.scene().Create("WoodStream", &collector->transform());
        woodPart->AddComponent<ParticleEffect>().loop = true;
        ResourceMover& mover = collector->AddComponent<ResourceMover>();
        mover.coinResPart = coinPart;
        mover.woodResPart = woodPart;
        return mover;
    }
    // Copies carry the template's name, while the template itself is not among the scene's
    // objects. Objects about to be destroyed are left out.
    int CountCoins() {
        int n = 0;
        for (GameObject* o : engine.scene().AllObjects())
            if (o->name == "Coin" && !o->destroyPending()) ++n;
        return n;
    }

    GameObject* coinPart = nullptr;
    GameObject* woodPart = nullptr;
};

TEST_F(Spray, PlayerMoverIsTheMoverOnThePlayersLayer) {
    ResourceMover& mover = MakeMover(3);
    EXPECT_EQ(ResourceMover::PlayerMover, &mover);
    // Before a double colon only namespaces and types are looked up, so this names the namespace
    // and not the fixture's member engine.
    engine::Destroy(*collector);
    engine.Frame();
    EXPECT_EQ(ResourceMover::PlayerMover, nullptr);
    // A new collector on layer 0 gets a working mover but does not register as the player's.
    MakeMover(0);
    EXPECT_EQ(ResourceMover::PlayerMover, nullptr);
}

TEST_F(Spray, DropBurstsNineCopiesPlusOneForARemainder) {
    MakeMover();
    GameObject& coinTemplate = engine.scene().CreateTemplate("Coin");
    coinTemplate.set_layer(7);
    coinTemplate.AddComponent<SphereCollider>().set_radius(0.2f);
    coinTemplate.AddComponent<Rigidbody>().useGravity = false;
    engine.Frame();
    ResourceMover& mover = *collector->GetComponent<ResourceMover>();
    // 18 divides evenly by nine, giving nine copies. 19 leaves a remainder of 1 and gets a tenth,
    // so the total becomes 9 + 10 = 19.
    mover.DropRes(18, coinTemplate);
    EXPECT_EQ(CountCoins(), 9);
    // One pulse for the whole drop, not one per copy.
    EXPECT_EQ(pulses(), std::vector<HapticImpact>{HapticImpact::Heavy});
    mover.DropRes(19, coinTemplate);
    EXPECT_EQ(CountCoins(), 19);
}

TEST_F(Spray, DroppedCopiesFlyAsideFirstAndThenComeBackToTheMagnet) {
    ResourceMover& mover = MakeMover();
    GameObject& coinTemplate = engine.scene().CreateTemplate("Coin");
    coinTemplate.set_layer(7);
    coinTemplate.AddComponent<SphereCollider>().set_radius(0.2f);
    coinTemplate.AddComponent<Rigidbody>().useGravity = false;
    engine.Frame();
    mover.DropRes(9, coinTemplate);
    ResourcePicker& picker = *collector->GetComponent<ResourcePicker>();
    std::vector<Ref<Rigidbody>> copies;
    for (GameObject* o : engine.scene().AllObjects())
        if (o->name == "Coin") {
            // Copies start on layer 11, outside the mask of 7. On layer 7 from the start they
            // could be caught before the burst had spread.
            EXPECT_EQ(o->layer(), 11);
            EXPECT_FLOAT_EQ(o->transform().position().y, 1);
            copies.emplace_back(o->GetComponent<Rigidbody>());
        }
    ASSERT_EQ(copies.size(), 9u);
    EXPECT_TRUE(picker.magneted.empty());
    // Pushed out along (x, 1, z): the burst spreads out and rises a little.
    engine.RunSeconds(0.1);
    float height = 0;
    for (auto& c : copies) {
        // Each copy must have left the starting point, while the rise is checked only as an
        // average over the nine.
        EXPECT_GT(Magnitude(c->position() - Vector3{0, 1, 0}), 0.05f);
        height += c->position().y;
    }
    EXPECT_GT(height / 9, 1.0f);
    // At 0.1 + 0.35 = 0.45 s the copies are back on layer 7 and the sweep has caught them like any
    // other coin.
    engine.RunSeconds(0.35);
    for (auto& c : copies) {
        EXPECT_EQ(c->gameObject().layer(), 7);
        EXPECT_TRUE(picker.IsMagneted(c.get()));
    }
    engine.RunSeconds(3);
    for (auto& c : copies) {
        // Each copy is destroyed after its own delay, so by now some may be gone; those still
        // there must be switched off.
        if (c) {
            EXPECT_FALSE(c->gameObject().activeSelf());
        }
    }
}

TEST_F(Spray, FlowPlaysTheChosenStreamFacingTheTargetUntilStopped) {
    ResourceMover& mover = MakeMover();
    engine.Frame();
    mover.StartFlow({5, 7, 1}, /*isCoins=*/true, /*isFromPlayer=*/true);
    EXPECT_TRUE(mover.flow);
    EXPECT_TRUE(coinPart->GetComponent<ParticleEffect>()->isPlaying());
    EXPECT_FALSE(woodPart->GetComponent<ParticleEffect>()->isPlaying());
    engine.RunSeconds(0.1);
    // Level with the stream: the target's height does not tilt it.
    EXPECT_NEAR(coinPart->transform().forward().y, 0, 1e-5f);
    // From the stream at (0, 1, 0) the level direction to (5, 7, 1) is (5, 0, 1), or about (0.98,
    // 0, 0.20) once normalized.
    EXPECT_LT(Magnitude(coinPart->transform().forward() - Normalized({5, 0, 1})), 1e-4f);
    mover.StopFlow();
    EXPECT_FALSE(coinPart->GetComponent<ParticleEffect>()->isPlaying());
    // Stopping silences the particles at once, but the turning routine needs a little time to
    // notice and end.
    engine.RunSeconds(0.1);
    EXPECT_EQ(mover.runningRoutines(), 0);

    // Uses the same mover again with the other stream, which shows that a stop leaves it ready for
    // a new start.
    mover.StartFlow({-5, 0, 0}, /*isCoins=*/false, /*isFromPlayer=*/true);
    EXPECT_TRUE(woodPart->GetComponent<ParticleEffect>()->isPlaying());
    mover.StopFlow();
    EXPECT_FALSE(woodPart->GetComponent<ParticleEffect>()->isPlaying());
}

}  // namespace

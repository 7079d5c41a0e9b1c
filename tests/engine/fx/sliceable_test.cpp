// The mesh slicer: what a cut leaves behind, which values the pieces keep, and which cuts
// are refused.
#include "engine/fx/sliceable.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/mesh_renderer.hpp"

using namespace engine;

namespace {

// A game-side sliceable with values of its own, as an ingredient on the board has.
struct Veggie : Sliceable {
    int id = 0;
    Color partColor;
    Ref<GameObject> miniGame;
    GameObject* wokeOn = nullptr;  // copied along, then overwritten by the copy's own wake
    void Awake() override { wokeOn = &gameObject(); }
};

// The initializer runs while the program starts, so Veggie is registered before gtest runs the
// first test. The bool exists to give the lambda somewhere to run. wokeOn is not registered as a
// field.
const bool registered = [] {
    RegisterType<Veggie>("TestVeggie")
        .Base<Sliceable>()
        .Field("id", &Veggie::id)
        .Field("partColor", &Veggie::partColor)
        .Field("miniGame", &Veggie::miniGame);
    return true;
}();

// gtest builds a new fixture for each test, so a test starts with its own engine and scene, and
// objects it leaves behind cannot reach the next one.
class SliceableTest : public ::testing::Test {
  protected:
    SliceableTest() {
        engine.SetFixedFrameTime(1.0f / 60.0f);
        game = &engine.scene().Create("game");
        board = &engine.scene().Create("board");
        // The board stands at height 1 so that world and local heights differ: a box 1 high on it
        // spans y from 0.5 to 1.5, and the plane positions and expected bounds below count on
        // that.
        board->transform().set_position(Vector3(0, 1, 0));
    }
    // A 2 x 1 x 1 box on the board, centred on its origin.
    Veggie& Ingredient() {
        GameObject& o = engine.scene().Create("tomato", &board->transform());
        auto& look = o.AddComponent<MeshRenderer>();
        look.size = Vector3(2, 1, 1);
        look.color = Color{1, 0, 0, 1};
        auto& v = o.AddComponent<Veggie>();
        v.id = 2;
        v.partColor = Color{0.9f, 0.1f, 0.1f, 1};
        // This points outside the ingredient's own hierarchy, so both pieces must still refer to
        // this same object after a cut.
        v.miniGame = game;
        return v;
    }
    // What one call to Slice gave: its return value and the two objects passed to the callback.
    // Both pointers stay null when the callback is not run, which is how a test sees that a
    // refused cut reported no pieces.
    struct Cut {
        bool done = false;
        GameObject* a = nullptr;
        GameObject* b = nullptr;
    };
    // The callback writes into the local cut by reference, so this relies on Slice calling it
    // before returning. Slice goes through the Sliceable base, and the tests still expect pieces
    // of the full Veggie type.
    Cut SliceAt(Sliceable& s, Plane plane, int id) {
        Cut cut;
        cut.done = s.Slice(plane, id, [&](GameObject& a, GameObject& b) {
            cut.a = &a;
            cut.b = &b;
        });
        return cut;
    }
    // Counts direct children of the board that are switched on. An original that has just been cut
    // stays a child until the frame ends but is inactive, so right after one cut this gives 2 and
    // not 3.
    std::vector<GameObject*> Pieces() const {
        std::vector<GameObject*> out;
        for (Transform* t : board->transform().children())
            if (t->gameObject().activeSelf()) out.push_back(&t->gameObject());
        return out;
    }
    Engine engine;
    GameObject* game = nullptr;
    GameObject* board = nullptr;
};

}  // namespace

TEST_F(SliceableTest, CutLeavesTwoPiecesUnderTheSameParentOneOnEachSide) {
    Veggie& tomato = Ingredient();
    // Taken before the cut because the plain reference tomato dangles once the object is
    // destroyed. The Ref can still be asked afterwards and then reads as false.
    Ref<GameObject> original(&tomato.gameObject());
    // The box spans x from -1 to 1. The normal points to +x through x = 0.3, so a, the piece on
    // the side the normal points to, keeps 0.3 to 1, and b keeps -1 to 0.3.
    Cut cut = SliceAt(tomato, Plane(Vector3(1, 0, 0), Vector3(0.3f, 0, 0)), 5);
    ASSERT_TRUE(cut.done);
    ASSERT_NE(cut.a, nullptr);
    ASSERT_NE(cut.b, nullptr);
    EXPECT_EQ(cut.a->transform().parent(), &board->transform());
    EXPECT_EQ(cut.b->transform().parent(), &board->transform());
    // A piece keeps the original's origin and is not centred again on what is left of its shape.
    EXPECT_EQ(cut.a->transform().position(), Vector3(0, 1, 0));

    Bounds a = cut.a->GetComponent<Veggie>()->bounds().value();
    Bounds b = cut.b->GetComponent<Veggie>()->bounds().value();
    EXPECT_NEAR(a.min().x, 0.3f, 1e-5f);
    EXPECT_NEAR(a.max().x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.min().x, -1.0f, 1e-5f);
    EXPECT_NEAR(b.max().x, 0.3f, 1e-5f);
    EXPECT_NEAR(a.size().y, 1, 1e-5f) << "the cut only shortens along its normal";

    EXPECT_FALSE(original->activeSelf()) << "the original goes out of sight at once";
    // Destruction waits for the end of the frame. Until this call the original still exists as an
    // inactive child, so the Ref and childCount are checked only after it.
    engine.Frame();
    EXPECT_FALSE(original) << "and is destroyed at the end of the frame";
    EXPECT_EQ(board->transform().childCount(), 2);
}

TEST_F(SliceableTest, PiecesKeepTheSubclassValuesAndTheLook) {
    Veggie& tomato = Ingredient();
    Cut cut = SliceAt(tomato, Plane(Vector3(1, 0, 0), Vector3(0)), 5);
    ASSERT_TRUE(cut.done);
    for (GameObject* piece : {cut.a, cut.b}) {
        auto* v = piece->GetComponent<Veggie>();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->id, 2);
        // The extra parentheses keep the preprocessor from splitting the braced value at its
        // commas into several macro arguments.
        EXPECT_EQ(v->partColor, (Color{0.9f, 0.1f, 0.1f, 1}));
        EXPECT_EQ(v->miniGame.get(), game) << "a reference outside the object is kept";
        // Before the cut wokeOn pointed at the tomato. It can equal the piece only if Awake ran on
        // the copy, after any value brought over from the original.
        EXPECT_EQ(v->wokeOn, piece) << "a piece wakes like any new object";
        EXPECT_EQ(v->sliceIds, std::vector<int>{5});
        EXPECT_FALSE(v->sliced());
        auto* look = piece->GetComponent<MeshRenderer>();
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->color, (Color{1, 0, 0, 1}));
        // A cut is stored as a clip plane on the look, while its size stays as authored. One cut
        // therefore leaves one plane on each piece.
        EXPECT_EQ(look->clipPlanes.size(), 1u);
    }
    EXPECT_TRUE(tomato.GetComponent<MeshRenderer>()->clipPlanes.empty())
        << "the original's own shape is left as it was";
    // The two pieces face opposite ways.
    Plane pa = cut.a->GetComponent<MeshRenderer>()->clipPlanes[0];
    Plane pb = cut.b->GetComponent<MeshRenderer>()->clipPlanes[0];
    // For unit normals a dot product of -1 means exactly opposite directions: each piece clips
    // with the same plane, turned to keep its own side.
    EXPECT_NEAR(glm::dot(pa.normal, pb.normal), -1, 1e-6f);
}

TEST_F(SliceableTest, SameIdNeverCutsAPieceTwiceANewIdDoes) {
    Veggie& tomato = Ingredient();
    Cut first = SliceAt(tomato, Plane(Vector3(1, 0, 0), Vector3(0)), 5);
    ASSERT_TRUE(first.done);
    auto& piece = *first.a->GetComponent<Veggie>();
    // The first piece covers x from 0 to 1, so a plane at 0.5 really passes through it. The
    // refusal below can then come only from the repeated id and not from the geometry.
    const Plane across(Vector3(1, 0, 0), Vector3(0.5f, 0, 0));
    // The piece took over id 5 from the cut that made it, so one stroke that meets its own pieces
    // again does not keep dividing them.
    Cut again = SliceAt(piece, across, 5);
    EXPECT_FALSE(again.done);
    EXPECT_EQ(again.a, nullptr);
    EXPECT_EQ(Pieces().size(), 2u);

    Cut next = SliceAt(piece, across, 6);
    ASSERT_TRUE(next.done);
    EXPECT_EQ(next.a->GetComponent<Veggie>()->sliceIds, (std::vector<int>{5, 6}));
    // Three active children: the untouched half from -1 to 0 and the two quarters. The piece that
    // was cut again is already switched off.
    EXPECT_EQ(Pieces().size(), 3u);
    Bounds quarter = next.a->GetComponent<Veggie>()->bounds().value();
    EXPECT_NEAR(quarter.min().x, 0.5f, 1e-5f);
    // The inner part keeps the clip plane of the first cut as well as the new one, which is why it
    // is bounded on both sides, from 0 to 0.5.
    Bounds inner = next.b->GetComponent<Veggie>()->bounds().value();
    EXPECT_NEAR(inner.min().x, 0.0f, 1e-5f);
    EXPECT_NEAR(inner.max().x, 0.5f, 1e-5f);
}

// Id 0 stands for a cut without identity. It is not added to sliceIds, so a second cut with 0 goes
// through where any repeated nonzero id would be refused.
TEST_F(SliceableTest, UnidentifiedCutsAreNeverRemembered) {
    Veggie& tomato = Ingredient();
    Cut first = SliceAt(tomato, Plane(Vector3(1, 0, 0), Vector3(0)), 0);
    ASSERT_TRUE(first.done);
    auto& piece = *first.a->GetComponent<Veggie>();
    EXPECT_TRUE(piece.sliceIds.empty());
    EXPECT_TRUE(SliceAt(piece, Plane(Vector3(1, 0, 0), Vector3(0.5f, 0, 0)), 0).done);
}

// The box fills x from -1 to 1 and y from 0.5 to 1.5. The first plane misses it and the other two
// only touch a face, so one side would be left empty and no cut is made.
TEST_F(SliceableTest, RefusedCutsChangeNothing) {
    Veggie& tomato = Ingredient();
    struct Case {
        const char* what;
        Plane plane;
    } cases[] = {
        {"beside the shape", Plane(Vector3(1, 0, 0), Vector3(3, 0, 0))},
        {"along its end face", Plane(Vector3(1, 0, 0), Vector3(1, 0, 0))},
        {"along its top face", Plane(Vector3(0, -1, 0), Vector3(0, 1.5f, 0))},
    };
    for (auto& c : cases) {
        EXPECT_FALSE(SliceAt(tomato, c.plane, 9).done) << c.what;
        EXPECT_EQ(Pieces().size(), 1u) << c.what;
        // All cases use id 9. If a refused cut stored its id, the later cases would be refused for
        // the repeated id and would no longer test their planes.
        EXPECT_TRUE(tomato.sliceIds.empty()) << c.what;
    }
    // Shows that the refusals left the tomato able to be cut. The next call uses a new id and a
    // plane through the middle, so it is refused purely because the object was already cut. No
    // frame runs in between, so tomato is still alive.
    ASSERT_TRUE(SliceAt(tomato, Plane(Vector3(1, 0, 0), Vector3(0)), 3).done);
    EXPECT_FALSE(SliceAt(tomato, Plane(Vector3(0, 0, 1), Vector3(0)), 4).done)
        << "an object already cut is going away";

    GameObject& bare = engine.scene().Create("bare", &board->transform());
    // Without a single MeshRenderer there is no shape to divide, so the cut is refused.
    auto& nothing = bare.AddComponent<Sliceable>();
    EXPECT_FALSE(SliceAt(nothing, Plane(Vector3(1, 0, 0), Vector3(0)), 1).done);
}

// The uneven scale on the board above a turned child skews the box in world space. A plane carried
// into the look's space as if there were only a rotation would cut at the wrong angle, and the
// corner check at the end would show it.
TEST_F(SliceableTest, TurnedScaledObjectIsCutAlongTheWorldPlane) {
    board->transform().set_eulerAngles(Vector3(0, 30, 0));
    board->transform().set_localScale(Vector3(2, 1, 1.5f));
    Veggie& tomato = Ingredient();
    tomato.transform().set_localEulerAngles(Vector3(0, 0, 20));
    const Plane diagonal(Vector3(1, 0.4f, 1), tomato.transform().position() + Vector3(0.1f, 0, 0));
    // Taken before the cut. Hull points are in the look's own space, so the volumes of the two
    // pieces can be added and compared with the whole without regard to the board's scale.
    float whole = tomato.GetComponent<MeshRenderer>()->hull().Volume();
    Cut cut = SliceAt(tomato, diagonal, 11);
    ASSERT_TRUE(cut.done);
    auto* la = cut.a->GetComponent<MeshRenderer>();
    auto* lb = cut.b->GetComponent<MeshRenderer>();
    EXPECT_GT(diagonal.GetDistanceToPoint(la->bounds().center), 0);
    EXPECT_LT(diagonal.GetDistanceToPoint(lb->bounds().center), 0);
    EXPECT_NEAR(la->hull().Volume() + lb->hull().Volume(), whole, whole * 1e-4f);
    // Every corner of each piece, in world space, is on its own side.
    for (auto [look, sign] : {std::pair{la, 1.0f}, std::pair{lb, -1.0f}}) {
        const glm::mat4& m = look->transform().localToWorldMatrix();
        // The sign turns the distance round for b, so one test serves both sides. Corners on the
        // cut itself lie at distance 0, and rounding can put them slightly beyond it, hence the
        // small negative limit.
        for (Vector3 p : look->hull().points())
            EXPECT_GE(sign * diagonal.GetDistanceToPoint(Vector3(m * glm::vec4(p, 1))), -1e-4f);
    }
}

TEST_F(SliceableTest, LooksOnChildrenAreCutAndOneLeftWithNothingIsSwitchedOff) {
    Veggie& tomato = Ingredient();
    GameObject& stalk = engine.scene().Create("stalk", &tomato.transform());
    // The stalk covers x from 0.75 to 0.85, wholly on the positive side of the cut at 0. The seed
    // below reaches from -0.9 to 0.9 and is divided.
    stalk.transform().set_localPosition(Vector3(0.8f, 0.6f, 0));
    auto& stalkLook = stalk.AddComponent<MeshRenderer>();
    stalkLook.shape = MeshShape::Cylinder;
    stalkLook.size = Vector3(0.1f, 0.2f, 0.1f);
    GameObject& seed = engine.scene().Create("seed", &tomato.transform());
    seed.SetActive(false);  // a hidden look is cut as well
    auto& seedLook = seed.AddComponent<MeshRenderer>();
    seedLook.shape = MeshShape::Sphere;
    seedLook.size = Vector3(1.8f, 0.2f, 0.2f);

    Cut cut = SliceAt(tomato, Plane(Vector3(1, 0, 0), Vector3(0)), 4);
    ASSERT_TRUE(cut.done);
    // Each piece has its own copies of the children, so they are looked up by name under the
    // piece. stalkLook and seedLook still belong to the original.
    auto stalkOf = [](GameObject* piece) {
        return piece->Find("stalk")->GetComponent<MeshRenderer>();
    };
    auto seedOf = [](GameObject* piece) {
        return piece->Find("seed")->GetComponent<MeshRenderer>();
    };
    EXPECT_TRUE(stalkOf(cut.a)->enabled());
    EXPECT_FALSE(stalkOf(cut.b)->enabled()) << "the stalk is all on the other side";
    EXPECT_TRUE(stalkOf(cut.b)->clippedAway());
    EXPECT_NEAR(seedOf(cut.a)->localBounds().min().x, 0, 1e-5f);
    EXPECT_NEAR(seedOf(cut.b)->localBounds().max().x, 0, 1e-5f);
    // The piece's bounds leave out the look that is switched off.
    EXPECT_NEAR(cut.b->GetComponent<Veggie>()->bounds()->max().y, 1.5f, 1e-5f);
    // The board is at 1, the stalk's centre 0.6 above it and half its height is 0.1, giving 1.7.
    // On the other piece the box alone counts: 1 + 0.5 = 1.5.
    EXPECT_NEAR(cut.a->GetComponent<Veggie>()->bounds()->max().y, 1.7f, 1e-5f);
}

// The bounds are kept between asks: every change below the object shows in the next one.
TEST_F(SliceableTest, BoundsFollowEveryChangeOfTheLooksBelow) {
    struct Change {
        const char* what;
        std::function<void(GameObject& object, MeshRenderer& look, GameObject& leaf)> apply;
        float minX, maxX;  // of the bounds afterwards
    };
    // Limits are in world space. Untouched, the object's look covers -1 to 1 and the leaf 2.5 to
    // 3.5, so the union runs from -1 to 3.5. Each case changes one thing and gives the new union.
    const Change changes[] = {
        {"nothing", [](GameObject&, MeshRenderer&, GameObject&) {}, -1, 3.5f},
        {"the object moved",
         [](GameObject& o, MeshRenderer&, GameObject&) {
             o.transform().set_position(Vector3(1, 1, 0));
         },
         0, 4.5f},
        {"the board moved",
         [this](GameObject&, MeshRenderer&, GameObject&) {
             board->transform().set_position(Vector3(-1, 1, 0));
         },
         -2, 2.5f},
        {"the leaf switched off",
         [](GameObject&, MeshRenderer&, GameObject& leaf) { leaf.SetActive(false); }, -1, 1},
        {"the leaf's look switched off",
         [](GameObject&, MeshRenderer&, GameObject& leaf) {
             leaf.GetComponent<MeshRenderer>()->set_enabled(false);
         },
         -1, 1},
        {"the leaf's look taken away",
         [this](GameObject&, MeshRenderer&, GameObject& leaf) {
             engine.scene().Destroy(*leaf.GetComponent<MeshRenderer>());
             // Destroying a component is put off to the end of the frame, so a frame has to pass
             // before the bounds can be expected to leave it out.
             engine.Frame();
         },
         -1, 1},
        {"the leaf moved away from the object",
         [](GameObject&, MeshRenderer&, GameObject& leaf) { leaf.transform().SetParent(nullptr); },
         -1, 1},
        {"another leaf added",
         [this](GameObject& o, MeshRenderer&, GameObject&) {
             GameObject& more = engine.scene().Create("more", &o.transform());
             more.transform().set_localPosition(Vector3(-4, 0, 0));
             more.AddComponent<MeshRenderer>();
         },
         -4.5f, 3.5f},
        {"the look grown", [](GameObject&, MeshRenderer& look, GameObject&) { look.size.x = 10; },
         -5, 5},
        {"the look's centre moved",
         [](GameObject&, MeshRenderer& look, GameObject&) { look.center.x = -2; }, -3, 3.5f},
        {"the look cut by a clip plane",
         [](GameObject&, MeshRenderer& look, GameObject&) {
             // The clip plane keeps the side its normal points to, so the look shrinks to 0.5 to 1
             // and the union starts at 0.5.
             look.clipPlanes.push_back(Plane(Vector3(1, 0, 0), Vector3(0.5f, 0, 0)));
         },
         0.5f, 3.5f},
        {"the look switched off",
         [](GameObject&, MeshRenderer& look, GameObject&) { look.set_enabled(false); }, 2.5f, 3.5f},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // The case that moves the board leaves it at x = -1, which would shift the limits of every
        // case after it.
        board->transform().set_position(Vector3(0, 1, 0));
        Veggie& v = Ingredient();  // a look 2 wide at x = 0, and a leaf 1 wide at x = 3
        GameObject& leaf = engine.scene().Create("leaf", &v.transform());
        leaf.transform().set_localPosition(Vector3(3, 0, 0));
        leaf.AddComponent<MeshRenderer>();
        // This first ask makes the object work out and keep its bounds. Without it the ask after
        // the change would be the first one, and stale kept bounds could not show up.
        ASSERT_TRUE(v.bounds());
        c.apply(v.gameObject(), *v.GetComponent<MeshRenderer>(), leaf);
        std::optional<Bounds> b = v.bounds();
        ASSERT_TRUE(b);
        EXPECT_NEAR(b->min().x, c.minX, 1e-4f);
        EXPECT_NEAR(b->max().x, c.maxX, 1e-4f);
        engine.scene().Destroy(v.gameObject());
        // One case takes the leaf out of the object's hierarchy, so destroying the object would
        // not remove it there.
        engine.scene().Destroy(leaf);
        engine.Frame();
    }
}

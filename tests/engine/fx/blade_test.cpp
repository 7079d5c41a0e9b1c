// A blade moving through sliceable objects: one cut per object per pass, pieces left alone
// until the next pass, and the cuts of a pizza slicer lowered three times.
#include "engine/fx/blade.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/sliceable.hpp"

using namespace engine;

namespace {

// One call the blade makes to Slice. Noted::Slice appends it to the running fixture's log, so a
// test can tell objects that were asked and refused (cut false) from objects that were never
// asked.
struct Request {
    GameObject* object;
    int sliceId;
    bool cut;
};
// Noted objects are built by the engine and have no way to reach the fixture, so they find its log
// through this pointer. It is set only while a BladeTest exists.
std::vector<Request>* requests = nullptr;

// Notes every request the blade makes.
struct Noted : Sliceable {
    // Lets the real Sliceable do the work and records its answer afterwards, so the log holds the
    // outcome as well as the request. The result must be passed on unchanged, or the blade would
    // act on something other than what happened.
    bool Slice(Plane plane, int sliceId, const SliceCallback& callback) override {
        GameObject* self = &gameObject();
        bool cut = Sliceable::Slice(plane, sliceId, std::move(callback));
        if (requests) requests->push_back({self, sliceId, cut});
        return cut;
    }
};

// Runs during static initialisation, so the type is in the registry before a test body adds it to
// an object. Naming Sliceable as its base ties it to the type the blade works with.
const bool registered = [] {
    RegisterType<Noted>("TestNotedSliceable").Base<Sliceable>();
    return true;
}();

class BladeTest : public ::testing::Test {
  protected:
    // Hooks up the log before anything can be sliced and leaves the knife raised, so each test
    // starts between passes with an empty board. The board is the knife's area, which means
    // objects created elsewhere in the scene are out of its reach until a test clears that field.
    BladeTest() {
        requests = &log;
        engine.SetFixedFrameTime(1.0f / 60.0f);
        board = &engine.scene().Create("board");
        GameObject& k = engine.scene().Create("knife");
        knife = &k.AddComponent<Blade>();
        knife->size = Vector3(0.02f, 0.2f, 3);  // cuts in its YZ plane, 3 long
        knife->area = board;
        Raise();
    }
    // Members are destroyed in reverse order, so the log goes before the engine does. Clearing the
    // pointer first means that a Slice call during teardown would record nothing instead of
    // writing to a dead vector.
    ~BladeTest() override { requests = nullptr; }
    // Puts the food directly under the board, where Live() counts it. Most tests use a height of
    // 0.4 at y = 0.2, so the food fills y = 0 to 0.4 and stands on the board's origin.
    GameObject& Shape(MeshShape shape, Vector3 size, Vector3 at, const char* name = "food") {
        GameObject& o = engine.scene().Create(name, &board->transform());
        o.transform().set_position(at);
        auto& look = o.AddComponent<MeshRenderer>();
        look.shape = shape;
        look.size = size;
        o.AddComponent<Noted>();
        return o;
    }
    // At y = 2 the knife is far above food whose top is at 0.4, whatever x is.
    void Raise(float x = 0) { knife->transform().set_position(Vector3(x, 2, 0)); }
    // Lowers the knife through the board over several frames and raises it again.
    void Chop(float x, int frames = 10) {
        // Visits frames + 1 heights from 1.0 down to -0.2. With the default 10 the step is 0.12,
        // so the knife is at 0.4, 0.28, 0.16 and 0.04 on successive frames and stays in the food
        // for several checks of a single pass.
        for (int i = 0; i <= frames; ++i) {
            knife->transform().set_position(
                Vector3(x, 1.0f - 1.2f * static_cast<float>(i) / frames, 0));
            engine.Frame();
        }
        // The frame after raising is needed: in it the blade finds itself clear and ends the pass.
        // Without it the next Chop could still belong to this pass and leave the fresh pieces
        // alone.
        Raise(x);
        engine.Frame();
    }
    // Counts the board's direct children that are switched on themselves. After a cut this is the
    // number of pieces, since the expected counts grow by one per cut and leave the original out.
    int Live() const {
        int n = 0;
        for (Transform* t : board->transform().children())
            if (t->gameObject().activeSelf()) ++n;
        return n;
    }
    // Counts granted requests only; log.size() also includes the refused ones.
    int Cuts() const {
        int n = 0;
        for (auto& r : log) n += r.cut ? 1 : 0;
        return n;
    }
    Engine engine;
    std::vector<Request> log;
    GameObject* board = nullptr;
    Blade* knife = nullptr;
};

}  // namespace

TEST_F(BladeTest, OnePassCutsOnceAndLeavesThePiecesAlone) {
    // Spans x = -1 to 1, so the chop at 0.25 leaves two unequal pieces.
    Shape(MeshShape::Box, Vector3(2, 0.4f, 1), Vector3(0, 0.2f, 0));
    Chop(0.25f);
    ASSERT_EQ(log.size(), 1u) << "the pieces are not even asked in the same pass";
    EXPECT_TRUE(log[0].cut);
    // Zero is what passId() reports between passes, so a request made during a pass must carry
    // some other id.
    EXPECT_NE(log[0].sliceId, 0);
    EXPECT_EQ(Live(), 2);
    EXPECT_EQ(knife->cutCount(), 1);
    EXPECT_EQ(knife->passId(), 0) << "raised clear of everything, the pass is over";
}

TEST_F(BladeTest, EachPassHasItsOwnIdAndCutsWhatItCrosses) {
    Shape(MeshShape::Box, Vector3(2, 0.4f, 1), Vector3(0, 0.2f, 0));
    Chop(0);
    Chop(0);  // the same place again: the plane runs along the faces of the cut
    EXPECT_EQ(Cuts(), 1);
    EXPECT_EQ(Live(), 2);
    // The first cut left pieces over x = -1 to 0 and 0 to 1. The plane at 0.5 crosses only the
    // second, so the count rises by one and not by two; -0.5 then does the same to the first.
    Chop(0.5f);  // crosses one of the two pieces
    EXPECT_EQ(Cuts(), 2);
    EXPECT_EQ(Live(), 3);
    Chop(-0.5f);
    EXPECT_EQ(Cuts(), 3);
    EXPECT_EQ(Live(), 4);
    // Gathers ids from granted requests only, because the repeated chop at 0 may have added
    // refused ones and positions in the log would not match the cuts.
    std::vector<int> ids;
    for (auto& r : log)
        if (r.cut) ids.push_back(r.sliceId);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
}

TEST_F(BladeTest, BladeSlidingInSidewaysCutsOnceItsPlaneRunsThrough) {
    Shape(MeshShape::Box, Vector3(1, 0.4f, 1), Vector3(0, 0.2f, 0));
    // Starts at the food's own height and to its left, so only the sideways motion can bring the
    // plane into the box, which spans x = -0.5 to 0.5.
    knife->transform().set_position(Vector3(-2, 0.2f, 0));
    engine.Frame();
    // Along the normal, 5 cm a frame, from x = -2 to 0: at x = -0.5 it touches the edge only.
    for (int i = 1; i <= 40; ++i) {
        knife->transform().Translate(Vector3(0.05f, 0, 0));
        engine.Frame();
        // After 30 steps x = -2 + 30 * 0.05 = -0.5, exactly the box's left face.
        if (i == 30) {
            EXPECT_EQ(Cuts(), 0) << "touching the edge is no cut";
        }
        // Here x = -0.4, a tenth inside the box. The remaining eight steps carry the plane on to
        // the middle without leaving the box, so they must add no second cut.
        if (i == 32) {
            EXPECT_EQ(Cuts(), 1) << "cut once the plane is inside";
        }
    }
    EXPECT_EQ(Cuts(), 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.size(), 1u) << "the edge contact alone asked for no cut";
}

TEST_F(BladeTest, PizzaSlicerLoweredThreeTimesMakesSixSlices) {
    GameObject& pizza =
        Shape(MeshShape::Cylinder, Vector3(2, 0.1f, 2), Vector3(0, 0.05f, 0), "pizza");
    (void)pizza;
    // Longer than the pizza's diameter of 2, so one lowering at the centre cuts right across.
    knife->size = Vector3(0.02f, 0.2f, 2.6f);
    // The normal is given in the knife's own space. The plane therefore contains the knife's
    // forward axis, which the rotation below points along the swipe.
    knife->planeNormal = Vector3(1, 0, 0);
    const Vector3 swipes[] = {{1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    // The first two swipes are at right angles and make four quarters. The diagonal (1, 0, 1)
    // passes through only two of those quarters, so the third adds two pieces: 4 + 2 = 6.
    int expectLive[] = {2, 4, 6};
    for (int s = 0; s < 3; ++s) {
        // Turned to the swipe, so the cut runs along it through the centre.
        knife->transform().set_rotation(LookRotation(swipes[s]));
        // Nine frames from y = 1 to 0 in steps of 0.125. The pizza fills y = 0 to 0.1, so the last
        // position reaches it.
        for (int i = 0; i <= 8; ++i) {
            knife->transform().set_position(Vector3(0, 1.0f - 0.125f * static_cast<float>(i), 0));
            engine.Frame();
        }
        // Ends the pass above the pizza before the knife turns, so the next swipe starts a new
        // pass and may cut the pieces of this one.
        knife->transform().set_position(Vector3(0, 1, 0));
        engine.Frame();
        EXPECT_EQ(Live(), expectLive[s]) << "after slice " << s + 1;
    }
    // Every slice reaches the centre and spreads away from it along its own direction.
    for (Transform* t : board->transform().children()) {
        auto* look = t->gameObject().GetComponent<MeshRenderer>();
        Bounds b = look->bounds();
        // A quarter's bounds are centred near (0.5, 0.5), about 0.71 from the middle, and an
        // eighth's near (0.5, 0.35), about 0.61. A piece that still covered the whole pizza would
        // be centred at 0 and fail the lower limit.
        EXPECT_LT(Magnitude(Vector3(b.center.x, 0, b.center.z)), 1.0f);
        EXPECT_GT(Magnitude(Vector3(b.center.x, 0, b.center.z)), 0.15f);
        // Each cut is kept as a clip plane, and even a quarter that the third swipe missed has
        // been through two.
        EXPECT_EQ(look->clipPlanes.size() >= 2, true);
    }
}

TEST_F(BladeTest, AreaDisabledBladeAndStartingInsideDecideWhatIsCut) {
    // A second root that is not under the board. Its child lies right in the knife's path and
    // carries Noted, so an empty log means it was never asked.
    GameObject& outside = engine.scene().Create("other board");
    GameObject& apart = engine.scene().Create("apart", &outside.transform());
    auto& look = apart.AddComponent<MeshRenderer>();
    look.size = Vector3(2, 0.4f, 1);
    apart.AddComponent<Noted>();
    Chop(0.3f);
    EXPECT_TRUE(log.empty()) << "only what lies under the blade's area is cut";

    Shape(MeshShape::Box, Vector3(2, 0.4f, 1), Vector3(0, 0.2f, 0));
    knife->set_enabled(false);
    Chop(0.3f);
    EXPECT_TRUE(log.empty()) << "a disabled blade cuts nothing";
    knife->set_enabled(true);
    knife->area = nullptr;  // the whole scene
    Chop(0.3f);
    // With no area set, one pass reaches both the box on the board and the one outside it, which
    // occupy the same space, and cuts each once.
    EXPECT_EQ(Cuts(), 2);
}

// What a blade keeps between checks must never hide a change: each of these shows on the
// very next check.
namespace {
// One case of the table below. What place returns is what change receives, and it need not be the
// food: it may be a holder above it, or the board itself.
struct BoardChange {
    const char* what;
    // Places an ingredient that the blade (held down through x = 0) cannot cut yet...
    std::function<GameObject&()> place;
    // ...and then changes something so that it can.
    std::function<void(GameObject&)> change;
};
}  // namespace

TEST_F(BladeTest, WhatComesUnderAHeldBladeIsCutAtTheNextCheck) {
    // A box at under spans x = -0.5 to 0.5 and is crossed by the blade at 0. At aside it spans 2.5
    // to 3.5, and widening it to 7 stretches it to -0.5 to 6.5, which reaches past the blade.
    const Vector3 box(1, 0.4f, 1), under(0, 0.2f, 0), aside(3, 0.2f, 0);
    auto aSide = [=, this]() -> GameObject& { return Shape(MeshShape::Box, box, aside); };
    const BoardChange changes[] = {
        {"moved under the blade", aSide, [=](GameObject& o) { o.transform().set_position(under); }},
        {"its holder moved under the blade",
         [=, this]() -> GameObject& {
             // The holder stands at the origin, so moving it by under - aside = (-3, 0, 0) carries
             // the food to the blade while the food's own local position stays as it was.
             GameObject& holder = engine.scene().Create("holder", &board->transform());
             GameObject& o = Shape(MeshShape::Box, box, aside);
             o.transform().SetParent(&holder.transform());
             return holder;
         },
         [=](GameObject& holder) { holder.transform().set_position(-aside + under); }},
        {"grown to reach the blade", aSide,
         [](GameObject& o) { o.GetComponent<MeshRenderer>()->size.x = 7; }},
        {"its clip plane taken away",
         [=, this]() -> GameObject& {
             // Without its clip plane this box spans x = -0.3 to 2.7, so the plane is all that
             // keeps it off the blade.
             GameObject& o = Shape(MeshShape::Box, Vector3(3, 0.4f, 1), Vector3(1.2f, 0.2f, 0));
             // Keeps local x >= 0 (world x >= 1.2), clear of the blade at 0.
             o.GetComponent<MeshRenderer>()->clipPlanes = {Plane(Vector3(1, 0, 0), Vector3(0))};
             return o;
         },
         [](GameObject& o) { o.GetComponent<MeshRenderer>()->clipPlanes.clear(); }},
        {"its look switched on",
         [=, this]() -> GameObject& {
             GameObject& o = Shape(MeshShape::Box, box, under);
             o.GetComponent<MeshRenderer>()->set_enabled(false);
             return o;
         },
         [](GameObject& o) { o.GetComponent<MeshRenderer>()->set_enabled(true); }},
        {"a look added to it",
         [=, this]() -> GameObject& {
             GameObject& o = engine.scene().Create("bare", &board->transform());
             o.transform().set_position(under);
             o.AddComponent<Noted>();
             return o;
         },
         [=](GameObject& o) { o.AddComponent<MeshRenderer>().size = box; }},
        {"a child look added under the blade",
         [=, this]() -> GameObject& {
             return Shape(MeshShape::Box, Vector3(0.5f, 0.4f, 1), aside);
         },
         [=, this](GameObject& o) {
             GameObject& part = engine.scene().Create("part", &o.transform());
             // World position: the part lands under the blade although its parent stays at x = 3.
             // The parent's Sliceable has to answer for looks on its children.
             part.transform().set_position(under);
             part.AddComponent<MeshRenderer>().size = box;
         }},
        {"made sliceable",
         [=, this]() -> GameObject& {
             GameObject& o = engine.scene().Create("plain", &board->transform());
             o.transform().set_position(under);
             o.AddComponent<MeshRenderer>().size = box;
             return o;
         },
         [](GameObject& o) { o.AddComponent<Noted>(); }},
        {"switched on",
         [=, this]() -> GameObject& {
             GameObject& o = Shape(MeshShape::Box, box, under);
             o.SetActive(false);
             return o;
         },
         [](GameObject& o) { o.SetActive(true); }},
        {"brought onto the board",
         [=, this]() -> GameObject& {
             GameObject& o = Shape(MeshShape::Box, box, under);
             // Still under the blade in space, but no longer below its area.
             o.transform().SetParent(nullptr);
             return o;
         },
         [this](GameObject& o) { o.transform().SetParent(&board->transform()); }},
        {"made on the board", [this]() -> GameObject& { return *board; },
         [=, this](GameObject&) { Shape(MeshShape::Box, box, under); }},
    };
    for (const BoardChange& c : changes) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left on the board, so its pieces cannot add to this case's
        // count.
        for (Transform* t : board->transform().children()) engine.scene().Destroy(t->gameObject());
        knife->transform().set_position(Vector3(0, 0.2f, 0));
        GameObject& o = c.place();
        // Lets the blade, already held down, look at the board as placed. What it keeps between
        // checks is then filled in with the state that the change is about to make stale.
        engine.RunFrames(2);
        const int before = Cuts();
        EXPECT_EQ(knife->passId(), 0) << "nothing under the blade yet";
        c.change(o);
        // Called directly, with no frame in between, so the change has to be noticed by the check
        // itself.
        knife->Check();
        EXPECT_EQ(Cuts(), before + 1);
        // Lifts the blade and runs a frame to end the pass, so the next case starts with passId()
        // at 0 again.
        Raise();
        engine.Frame();
    }
}

// The reverse of the held blade's test: the food starts in the way, the blade sees it while
// raised, and the change takes it out before the blade comes down. A stale memory would show up as
// a cut.
TEST_F(BladeTest, WhatLeavesTheBladesWayIsNotCut) {
    const Vector3 box(1, 0.4f, 1), under(0, 0.2f, 0);
    using Change = std::function<void(GameObject&)>;
    const std::pair<const char*, Change> changes[] = {
        {"moved away", [](GameObject& o) { o.transform().set_position(Vector3(3, 0.2f, 0)); }},
        {"its look switched off",
         [](GameObject& o) { o.GetComponent<MeshRenderer>()->set_enabled(false); }},
        {"clipped to the far side",
         [](GameObject& o) {
             // Keeps local x >= 0.3. The box is at x = 0, so 0.3 to 0.5 is left and the blade at 0
             // misses it.
             o.GetComponent<MeshRenderer>()->clipPlanes = {
                 Plane(Vector3(1, 0, 0), Vector3(0.3f, 0, 0))};
         }},
        {"switched off", [](GameObject& o) { o.SetActive(false); }},
        {"taken off the board", [](GameObject& o) { o.transform().SetParent(nullptr); }},
        {"no longer sliceable",
         [this](GameObject& o) {
             engine.scene().Destroy(*o.GetComponent<Noted>());
             engine.Frame();  // components go at the end of the frame
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        GameObject& o = Shape(MeshShape::Box, box, under);
        engine.Frame();  // the blade, raised, has looked at the board
        const int before = Cuts();
        change(o);
        // Moved only after the change, so the check below is the first one with the blade down.
        knife->transform().set_position(Vector3(0, 0.2f, 0));
        knife->Check();
        EXPECT_EQ(Cuts(), before);
        Raise();
        engine.scene().Destroy(o);
        engine.Frame();
    }
}

// Poses, parents and lookups of the scene graph.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

using namespace engine;

namespace {

// The tolerance is absolute and applied to each axis on its own. A failure is reported at these
// lines, not at the caller's, so tests that call this in a loop name the case through
// SCOPED_TRACE.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, YawTurnsForwardTowardRight) {
    Engine engine;
    Transform& t = engine.scene().Create("t").transform();
    t.set_eulerAngles({0, 90, 0});
    // With +z as forward and +x as right, a yaw of 90 degrees carries forward onto +x and right
    // onto -z.
    ExpectNear(t.forward(), {1, 0, 0});
    ExpectNear(t.right(), {0, 0, -1});
    t.set_eulerAngles({90, 0, 0});
    ExpectNear(t.forward(), {0, -1, 0});
    // At a pitch of 90 yaw and roll turn about the same line, so many triples describe this pose;
    // the one with yaw and roll at zero must come back.
    ExpectNear(t.eulerAngles(), {90, 0, 0});
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {30, 0, 180}};
    for (Vector3 e : cases) {
        Vector3 back = ToEuler(FromEuler(e));
        // Rotations are compared, not angles, because several triples can name one rotation: 350
        // and -10 degrees are the same pitch.
        Quaternion a = FromEuler(e), b = FromEuler(back);
        EXPECT_LT(Angle(a, b), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(TransformTest, ReparentingKeepsOrResetsTheWorldPose) {
    Engine engine;
    Scene& s = engine.scene();
    Transform& parent = s.Create("parent").transform();
    parent.set_position({10, 0, 0});
    parent.set_eulerAngles({0, 90, 0});
    parent.set_localScale({2, 2, 2});
    Transform& item = s.Create("item").transform();
    item.set_position({10, 0, 4});

    item.SetParent(&parent, true);
    ExpectNear(item.position(), {10, 0, 4});
    // The world offset is (0, 0, 4). The parent's yaw of 90 points its local x along world -z, so
    // that is -4 along local x, and the parent's scale of 2 halves it to -2.
    ExpectNear(item.localPosition(), {-2, 0, 0});
    ExpectNear(item.lossyScale(), {1, 1, 1});

    Transform& other = s.Create("other").transform();
    other.set_localPosition({1, 0, 0});
    other.SetParent(&parent, false);
    ExpectNear(other.localPosition(), {1, 0, 0});
    // Here the local pose is kept instead: 1 along local x, doubled by the scale, is 2 along world
    // -z from the parent's (10, 0, 0).
    ExpectNear(other.position(), {10, 0, -2});

    // Moving the parent moves the children.
    parent.set_position({0, 0, 0});
    ExpectNear(item.position(), {0, 0, 4});
    // Called without the second argument, SetParent must keep the world pose; keeping the local
    // one would put the item at (-2, 0, 0).
    item.SetParent(nullptr);
    ExpectNear(item.position(), {0, 0, 4});
    // Only `other` is left, so detaching must also take the item off the parent's list of
    // children.
    EXPECT_EQ(parent.childCount(), 1);
}

// A station pops up from a flat scale: whatever is put on it meanwhile must keep a finite
// pose and sit where it was put once the station has grown.
TEST(TransformTest, PlacingUnderAFlatParentKeepsFinitePoses) {
    Engine engine;
    Scene& s = engine.scene();
    Transform& station = s.Create("station").transform();
    station.set_position({5, 0, 0});
    station.set_eulerAngles({0, 90, 0});

    struct Case {
        const char* name;
        Vector3 scale;
    };
    for (const Case& c :
         {Case{"flat on every axis", {0, 0, 0}}, Case{"flat in height", {1, 0, 1}}}) {
        SCOPED_TRACE(c.name);
        station.set_localScale(c.scale);
        Transform& kept = s.Create("kept").transform();
        kept.set_position({5, 0, 0});
        // Keeping the world pose means undoing the parent's scale, which has no inverse on an axis
        // of zero.
        kept.SetParent(&station, true);
        Transform& moved = s.Create("moved").transform();
        moved.SetParent(&station, false);
        // The offset from the station is (0, 2, 0), purely along its height.
        moved.set_position({5, 2, 0});
        for (Transform* t : {&kept, &moved}) {
            const Vector3 p = t->localPosition();
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            const Vector3 back = station.InverseTransformPoint(t->position());
            EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) && std::isfinite(back.z));
        }
        station.set_localScale({1, 1, 1});
        ExpectNear(kept.position(), {5, 0, 0});
        // Along a flat axis the offset is unknown: the point lands on the station's origin.
        ExpectNear(moved.position(), c.scale.y == 0 ? Vector3{5, 0, 0} : Vector3{5, 2, 0});
    }
}

// The world rotation and scale are kept between changes: every change of a parent, however
// far up, and every re-parenting must be seen by each level below, asked in any order.
TEST(TransformTest, WorldRotationAndScaleFollowEveryChangeAbove) {
    Engine engine;
    Scene& s = engine.scene();
    Transform& root = s.Create("root").transform();
    Transform& mid = s.Create("mid", &root).transform();
    Transform& leaf = s.Create("leaf", &mid).transform();
    Transform& other = s.Create("other").transform();
    mid.set_localEulerAngles({0, 30, 0});
    leaf.set_localScale({1, 3, 1});
    // The pose worked out from the local values alone, level by level.
    auto expectedRotation = [](const Transform& t) {
        Quaternion q = t.localRotation();
        // Walks from the nearest parent up to the root, each one multiplied on the left, since a
        // parent's rotation applies after its child's.
        for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
        return q;
    };
    auto expectedScale = [](const Transform& t) {
        Vector3 v = t.localScale();
        for (const Transform* p = t.parent(); p; p = p->parent()) v *= p->localScale();
        return v;
    };
    struct Change {
        const char* name;
        std::function<void()> apply;
        // False for a change made outside the leaf's current chain of parents, which must leave
        // its version alone.
        bool reachesLeaf = true;
    };
    // The changes build on each other, so their order matters. The last one puts mid back under
    // root, giving the second pass the same hierarchy to start from.
    const std::vector<Change> changes = {
        {"root turned",
         [&] {
             root.set_localEulerAngles({0, 90, 0});
         }},
        {"root scaled",
         [&] {
             // On the second pass the root already has this scale, and the leaf's version is still
             // expected to move, so skipping equal values in the setter would fail here.
             root.set_localScale({2, 2, 2});
         }},
        {"mid turned by world rotation",
         [&] {
             mid.set_rotation(FromEuler({10, 0, 0}));
         }},
        {"root turned twice before anyone asks",
         [&] {
             root.Rotate({0, 45, 0});
             // Nothing is read between the two turns, so the second one arrives while the levels
             // below are still out of date; both must show, taking the root from 90 to 180
             // degrees.
             root.Rotate({0, 45, 0});
         }},
        {"mid moved under another parent", [&] { mid.SetParent(&other, false); }},
        {"new parent turned and scaled",
         [&] {
             other.set_localEulerAngles({0, 0, 90});
             other.set_localScale({1, 0.5f, 1});
         }},
        {"old parent turned: nothing below it now",
         [&] {
             // Mid hangs under `other` by now, which is why this turn must not reach the leaf.
             root.set_localEulerAngles({0, 10, 0});
         },
         false},
        {"mid back to the root keeping its world pose", [&] { mid.SetParent(&root, true); }},
    };
    for (bool leafFirst : {false, true}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (leafFirst ? ", leaf asked first" : ""));
            // Ask now, so that the kept values are fresh before the change (the version
            // tells of changes since the world pose was last worked out).
            (void)mid.rotation(), (void)leaf.rotation(), (void)leaf.lossyScale();
            (void)leaf.position();
            const unsigned before = leaf.version();
            c.apply();
            EXPECT_EQ(c.reachesLeaf, before != leaf.version())
                << "the leaf's version follows every change above it, and only those";
            // Asking the leaf first makes it work out its pose before mid has been read since the
            // change, so it cannot lean on mid having been refreshed.
            for (Transform* t : leafFirst ? std::vector<Transform*>{&leaf, &mid}
                                          : std::vector<Transform*>{&mid, &leaf}) {
                EXPECT_LT(Angle(expectedRotation(*t), t->rotation()), 0.01f)
                    << t->gameObject().name;
                ExpectNear(t->lossyScale(), expectedScale(*t));
                ExpectNear(t->forward(), expectedRotation(*t) * vec::forward);
            }
        }
    }
}

TEST(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    Engine engine;
    Scene& s = engine.scene();
    GameObject& hidden = s.Create("hidden");
    hidden.SetActive(false);
    GameObject& item = s.Create("item");
    item.transform().SetParent(&hidden.transform());
    // The object's own flag is untouched by the move; only the state combined with its parents'
    // turns off.
    EXPECT_TRUE(item.activeSelf());
    EXPECT_FALSE(item.activeInHierarchy());
}

TEST(TransformTest, LookupsOnSelfChildrenAndParents) {
    struct Marker : Behaviour {};
    Engine engine;
    Scene& s = engine.scene();
    GameObject& root = s.Create("root");
    GameObject& mid = s.Create("mid", &root.transform());
    GameObject& leaf = s.Create("leaf", &mid.transform());
    Marker& m = mid.AddComponent<Marker>();
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &m);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), &m);
    // The path is relative to the object searched from and doesn't include its own name.
    EXPECT_EQ(root.Find("mid/leaf"), &leaf);
    mid.SetActive(false);
    // By default the lookups pass over components on inactive objects; passing true brings them
    // back in.
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(true), &m);
    EXPECT_EQ(s.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(s.FindObjectsOfType<Marker>(true).size(), 1u);
    // Components and game objects draw on the same ids, so one of each must not share a number.
    EXPECT_NE(m.instanceId(), leaf.instanceId());
}

}  // namespace

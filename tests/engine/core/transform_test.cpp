// Poses, parents and lookups of the scene graph.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, YawTurnsForwardTowardRight) {
    Engine engine;
    Transform& t = engine.scene().Create("t").transform();
    t.set_eulerAngles({0, 90, 0});
    ExpectNear(t.forward(), {1, 0, 0});
    ExpectNear(t.right(), {0, 0, -1});
    t.set_eulerAngles({90, 0, 0});
    ExpectNear(t.forward(), {0, -1, 0});
    ExpectNear(t.eulerAngles(), {90, 0, 0});
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {30, 0, 180}};
    for (Vector3 e : cases) {
        Vector3 back = ToEuler(FromEuler(e));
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
    ExpectNear(item.localPosition(), {-2, 0, 0});
    ExpectNear(item.lossyScale(), {1, 1, 1});

    Transform& other = s.Create("other").transform();
    other.set_localPosition({1, 0, 0});
    other.SetParent(&parent, false);
    ExpectNear(other.localPosition(), {1, 0, 0});
    ExpectNear(other.position(), {10, 0, -2});

    // Moving the parent moves the children.
    parent.set_position({0, 0, 0});
    ExpectNear(item.position(), {0, 0, 4});
    item.SetParent(nullptr);
    ExpectNear(item.position(), {0, 0, 4});
    EXPECT_EQ(parent.childCount(), 1);
}

TEST(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    Engine engine;
    Scene& s = engine.scene();
    GameObject& hidden = s.Create("hidden");
    hidden.SetActive(false);
    GameObject& item = s.Create("item");
    item.transform().SetParent(&hidden.transform());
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
    EXPECT_EQ(root.Find("mid/leaf"), &leaf);
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(true), &m);
    EXPECT_EQ(s.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(s.FindObjectsOfType<Marker>(true).size(), 1u);
    EXPECT_NE(m.instanceId(), leaf.instanceId());
}

}  // namespace

// Colliders and bodies written in scene files and copied from templates: the authored fields
// arrive, copies join the simulation as their own, and templates never take part.
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"
#include "physics_fixture.hpp"

using namespace physics_test;

namespace {

// Loads scenes from the test content folder and builds templates in code, then steps the engine to
// see how the results behave in physics. Field values are checked straight after the load or set,
// before any step runs. Positions, trigger pairs and attached bodies are read after stepping. The
// last test needs no scene and calls an authored field's setter through the type registry.
class Authoring : public PhysicsScene {
  public:
    // The content root is an absolute path fixed at build time, so the tests run from any working
    // directory.
    Authoring() : files(std::string(CAFE_SOURCE_DIR) + "/tests/engine/physics/content") {}
    SceneFiles files;
};

}  // namespace

TEST_F(Authoring, ItemsFromTheSceneFilePileUpInsideTheZone) {
    files.LoadFile(scene(), files.contentDir() / "scenes" / "counter.json");
    GameObject* cup = scene().FindByFileId("cup");
    ASSERT_NE(nullptr, cup);
    auto* body = cup->GetComponent<Rigidbody>();
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(2, body->mass);
    EXPECT_EQ(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                  RigidbodyConstraints::FreezeRotation,
              body->constraints);
    // Three seconds at 0.02 s a frame is 150 steps, time enough for both items to come to rest.
    engine.RunSeconds(3);
    EXPECT_NEAR(0.25f, scene().FindByFileId("plate")->transform().position().y, 2e-3f);
    EXPECT_NEAR(0.75f, cup->transform().position().y, 2e-3f);
    EXPECT_EQ(2, physics().triggerPairCount()) << "both items lie in the zone; the floor is static";
    GameObject* player = scene().FindByFileId("player");
    // MovePosition only takes effect in the next step, so the new pair and the position are read
    // after Step.
    player->GetComponent<Rigidbody>()->MovePosition({0.6f, 1, 0});
    Step();
    EXPECT_EQ(3, physics().triggerPairCount());
    EXPECT_EQ(Vector3(0.6f, 1, 0), player->transform().position())
        << "a kinematic body is not pushed";
}

TEST_F(Authoring, UnknownConstraintNameStopsTheLoadNamingTheField) {
    // EXPECT_THROW would discard the exception, and the message has to name the object, the field
    // and the rejected value.
    try {
        files.LoadFile(scene(), files.contentDir() / "scenes" / "bad_constraints.json");
        FAIL() << "the load should stop";
    } catch (const ContentError& e) {
        const std::string what = e.what();
        EXPECT_NE(std::string::npos, what.find("crate")) << what;
        EXPECT_NE(std::string::npos, what.find("constraints")) << what;
        EXPECT_NE(std::string::npos, what.find("FreezeSideways")) << what;
    }
}

TEST_F(Authoring, CopiesOfATemplateJoinTheSimulationButTheTemplateNeverDoes) {
    GameObject& zone = Object("Zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    Listen(zone, "zone");
    GameObject& pack = scene().CreateTemplate("Pack");
    Box(pack, Vector3(0.3f));
    auto& body = pack.AddComponent<Rigidbody>();
    body.useGravity = false;
    Step();
    EXPECT_TRUE(Take().empty()) << "the template lies at the zone's centre but is not in the scene";
    EXPECT_EQ(1, physics().stats().colliders);
    GameObject& a = scene().Instantiate(pack, {0, 0, 0}, Quaternion(1, 0, 0, 0));
    GameObject& b = scene().Instantiate(a, {0.5f, 0, 0}, Quaternion(1, 0, 0, 0));
    // The journal reads the name when a report arrives, so the copy must be renamed before the
    // step or both would log as Pack.
    b.name = "Copy of a copy";
    Step();
    // Both enters come before both stays, and a newly entered collider gets its first stay in the
    // same step.
    EXPECT_EQ((Lines{"zone: Enter Pack", "zone: Enter Copy of a copy", "zone: Stay Pack",
                     "zone: Stay Copy of a copy"}),
              Take());
    // Each copy's collider must find the body on its own object, not that of the object it was
    // copied from.
    EXPECT_EQ(a.GetComponent<Rigidbody>(), a.GetComponent<BoxCollider>()->attachedRigidbody());
    EXPECT_EQ(b.GetComponent<Rigidbody>(), b.GetComponent<BoxCollider>()->attachedRigidbody());
    EXPECT_EQ(nullptr, pack.GetComponent<BoxCollider>()->attachedRigidbody());
}

TEST(CapsuleDirection, OnlyTheThreeAxesCanBeAuthored) {
    const FieldInfo* field = Registry::Get().Find("CapsuleCollider")->FindField("direction");
    ASSERT_TRUE(field && field->property && field->property->set);
    CapsuleCollider capsule;
    field->property->set(&capsule, Json(2));
    EXPECT_EQ(2, capsule.direction());
    // A rejected value must throw before anything is stored, which is why direction still reads 2
    // at the end.
    EXPECT_THROW(field->property->set(&capsule, Json(3)), ContentError);
    EXPECT_THROW(field->property->set(&capsule, Json(-1)), ContentError);
    EXPECT_EQ(2, capsule.direction());
}

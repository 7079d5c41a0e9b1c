// The scene as the window shows it: shapes, sprites, specks and the camera taken from the
// engine's scene graph as it is, with nothing kept between frames.
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/fx/sprite_renderer.hpp"
#include "scene_kit.hpp"

namespace render_test {
namespace {

using render::Shape;

// Builds small engine scenes, has Draw() turn them into a render::DrawList, and checks the shapes,
// sprites, particles and camera in it. Through() carries a point of the unit mesh to where the
// drawn shape puts it, so positions and sizes are checked on real corners and tops. The tests
// index the list in the order the shapes were made, so moving a MakeShape() call changes which
// item an index means.
class SceneViewTest : public SceneKit {};

// Each engine shape fills the box of its size; the drawn unit shape must land on that box
// whatever size the unit mesh itself has (the cylinder and capsule meshes stand two tall).
struct ShapeCase {
    MeshShape shape;
    Shape drawn;
    glm::vec3 unitTop;  // the top of the unit mesh
};

TEST_F(SceneViewTest, EveryShapeFillsItsAuthoredBox) {
    const ShapeCase cases[] = {
        {MeshShape::Box, Shape::Box, {0, 0.5f, 0}},
        {MeshShape::Sphere, Shape::Sphere, {0, 0.5f, 0}},
        {MeshShape::Cylinder, Shape::Cylinder, {0, 1, 0}},
        {MeshShape::Capsule, Shape::Capsule, {0, 1, 0}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        MeshRenderer& r = MakeShape("Shape", c.shape, {2, 1, 3}, {0.6f, 1.8f, 0.4f});
        // The offset equals half the height of 1.8, so the box stands on the object's origin
        // instead of being centred on it. A view that ignored center would put the top 0.9 too
        // low.
        r.center = {0, 0.9f, 0};
        r.color = {0.2f, 0.4f, 0.6f, 1};
        const render::DrawList& d = Draw();
        ASSERT_EQ(d.shapes.size(), 1u);
        EXPECT_EQ(d.shapes[0].shape, c.drawn);
        const glm::vec3 top = Through(d.shapes[0], c.unitTop);
        EXPECT_NEAR(top.x, 2, 1e-4);
        // Object height 1, plus the centre offset 0.9, plus half the height 0.9, gives 2.8.
        EXPECT_NEAR(top.y, 1 + 0.9f + 0.9f, 1e-4);
        EXPECT_NEAR(top.z, 3, 1e-4);
        EXPECT_EQ(d.shapes[0].color, glm::vec4(0.2f, 0.4f, 0.6f, 1));
        // Each round expects exactly one shape in the list, so this one has to be gone before the
        // next is made.
        scene().Destroy(r.gameObject());
        engine.Frame();
    }
}

TEST_F(SceneViewTest, ShapesFollowTheirParentsRotationAndScale) {
    GameObject& parent = scene().Create("Shelf");
    parent.transform().set_position({1, 0, 0});
    parent.transform().set_eulerAngles({0, 90, 0});
    parent.transform().set_localScale({2, 2, 2});
    MakeShape("Slot", MeshShape::Box, {0, 0, 0}, {1, 1, 1}, &parent.transform())
        .transform()
        .set_localPosition({0, 0, 1});
    const render::DrawList& d = Draw();
    ASSERT_EQ(d.shapes.size(), 1u);
    // Local +Z of a parent turned 90 degrees points along world +X; the scale doubles it.
    const glm::vec3 centre = Through(d.shapes[0], {0, 0, 0});
    // The parent stands at x = 1 and the child one local unit along +Z, doubled by the scale: 1 +
    // 2 * 1 = 3.
    EXPECT_NEAR(centre.x, 3, 1e-4);
    EXPECT_NEAR(centre.z, 0, 1e-4);
    // Half an edge, 0.5, times the parent's scale of 2 is 1. The length is measured because the
    // parent's turn also changes which way the edge points.
    EXPECT_NEAR(glm::length(Through(d.shapes[0], {0.5f, 0, 0}) - centre), 1, 1e-4);
}

// Five boxes stand one unit apart along x, and four are hidden in different ways. The one left is
// recognised by its x of 0, so a wrong survivor fails even though the count is right.
TEST_F(SceneViewTest, HiddenThingsAreNotDrawn) {
    MakeShape("Shown", MeshShape::Box, {0, 0, 0});
    MakeShape("Inactive", MeshShape::Box, {1, 0, 0}).gameObject().SetActive(false);
    MakeShape("Disabled", MeshShape::Box, {2, 0, 0}).set_enabled(false);
    GameObject& off = scene().Create("OffParent");
    MakeShape("UnderInactive", MeshShape::Box, {3, 0, 0}, {1, 1, 1}, &off.transform());
    // The child is never switched off itself; only its parent is, after the child was attached.
    off.SetActive(false);
    MeshRenderer& cut = MakeShape("CutAway", MeshShape::Box, {4, 0, 0});
    cut.clipPlanes.push_back(Plane({0, 1, 0}, Vector3(0, 5, 0)));  // keeps only y > 5
    const render::DrawList& d = Draw();
    ASSERT_EQ(d.shapes.size(), 1u);
    EXPECT_NEAR(Through(d.shapes[0], {0, 0, 0}).x, 0, 1e-5);
}

TEST_F(SceneViewTest, ACutPieceIsDrawnAsWhatTheCutLeft) {
    MeshRenderer& half = MakeShape("Tomato", MeshShape::Sphere, {0, 1, 0}, {1, 1, 1});
    // The plane is in the object's own space. The sphere spans world heights 0.5 to 1.5, so a
    // world plane at y = 0 would cut nothing, while a local one passes through its middle at
    // height 1.
    half.clipPlanes.push_back(Plane({0, 1, 0}, Vector3(0, 0, 0)));  // the upper half
    const render::DrawList& d = Draw();
    ASSERT_EQ(d.shapes.size(), 1u);
    // The drawn shape is fitted to what remains: the unit sphere's bottom lands on the cut at 1.0
    // and its top stays at 1.5.
    EXPECT_NEAR(Through(d.shapes[0], {0, -0.5f, 0}).y, 1.0f, 0.02f);
    EXPECT_NEAR(Through(d.shapes[0], {0, 0.5f, 0}).y, 1.5f, 0.02f);
}

TEST_F(SceneViewTest, ASlicedPizzaIsDrawnAsItsWedgeNotAsASmallerDisc) {
    // A pizza of 0.6 across cut twice through its centre: the quarter x > 0, z > 0 is left.
    MeshRenderer& piece = MakeShape("Pizza", MeshShape::Cylinder, {0, 0, 0}, {0.6f, 0.03f, 0.6f});
    // A plane keeps the side its normal points to, so the two together leave only positive x and
    // positive z.
    piece.clipPlanes.push_back(Plane({1, 0, 0}, Vector3(0, 0, 0)));
    piece.clipPlanes.push_back(Plane({0, 0, 1}, Vector3(0, 0, 0)));
    const render::DrawList& d = Draw();
    ASSERT_GT(d.shapes.size(), 4u) << "strips across the wedge";
    float reach = 0;
    for (const render::ShapeItem& strip : d.shapes) {
        EXPECT_EQ(strip.shape, render::Shape::Box);
        // The corners of the unit box in plan are enough here, as the cuts are upright and the rim
        // is a circle around the y axis.
        for (float sx : {-0.5f, 0.5f})
            for (float sz : {-0.5f, 0.5f}) {
                const glm::vec3 corner = Through(strip, {sx, 0, sz});
                EXPECT_GE(corner.x, -1e-4f) << "nothing drawn across the cuts";
                EXPECT_GE(corner.z, -1e-4f);
                // The rim is at half of 0.6, which is 0.3; the 0.02 leaves room for square strip
                // ends along a round edge.
                EXPECT_LE(glm::length(glm::vec2(corner.x, corner.z)), 0.3f + 0.02f)
                    << "nothing drawn past the rim";
                reach = std::max(reach, corner.x);
            }
    }
    // The checks above only limit the strips from outside, and strips much too short would pass
    // them. This one asks that they fill the wedge out to near 0.3.
    EXPECT_GT(reach, 0.28f) << "the wedge reaches the rim";
}

TEST_F(SceneViewTest, SceneryBetweenCameraAndPlayerTurnsSeeThroughWithItsChildren) {
    GameObject& wall = scene().Create("Wall");
    Animator& anim = wall.AddComponent<Animator>();
    MakeShape("Brick", MeshShape::Box, {0, 0, 0}, {1, 1, 1}, &wall.transform());
    MakeShape("Floor", MeshShape::Box, {0, -1, 0});
    // Draws afresh on each call and returns the two alphas by value, the brick's first and the
    // floor's second, so each comparison sees the flag as it stands at that moment.
    auto alphas = [&] {
        const render::DrawList& d = Draw();
        return std::make_pair(d.shapes.at(0).color.a, d.shapes.at(1).color.a);
    };
    EXPECT_EQ(alphas(), std::make_pair(1.0f, 1.0f));
    anim.SetBool("ToTrans", true);
    // The expected alpha is read from the default options, so changing that default does not break
    // the test. The floor is not under the wall and stays opaque.
    EXPECT_EQ(alphas(), std::make_pair(render::SceneViewOptions{}.fadedAlpha, 1.0f));
    anim.SetBool("ToTrans", false);
    EXPECT_EQ(alphas(), std::make_pair(1.0f, 1.0f));
}

TEST_F(SceneViewTest, OnlySolidLookingShapesCastShadows) {
    MakeShape("Crate", MeshShape::Box, {0, 0.5f, 0});
    // An alpha of 0.4 in the shape's own colour costs it its shadow, unlike the fading of the wall
    // further down.
    MakeShape("Zone", MeshShape::Box, {2, 0.01f, 0}).color = {0.3f, 0.8f, 0.4f, 0.4f};
    MakeShape("Rug", MeshShape::Box, {4, 0.01f, 0}).castShadows = false;
    MakeShape("HallFloor", MeshShape::Box, {0, 0.005f, 8}, {24, 0.01f, 18});
    // Raised to y = 1, so it is its thickness of 0.01 and not lying on the ground that denies it a
    // shadow.
    MakeShape("Slice", MeshShape::Box, {0, 1, 8}, {0.15f, 0.1f, 0.01f});
    GameObject& wall = scene().Create("Wall");
    wall.AddComponent<Animator>().SetBool("ToTrans", true);
    MakeShape("Brick", MeshShape::Box, {6, 1, 0}, {1, 1, 1}, &wall.transform());
    const render::DrawList& d = Draw();
    // All six are still drawn; losing the shadow must not remove the shape.
    ASSERT_EQ(d.shapes.size(), 6u);
    EXPECT_TRUE(d.shapes[0].castShadow);
    EXPECT_FALSE(d.shapes[1].castShadow);
    EXPECT_FALSE(d.shapes[2].castShadow);
    EXPECT_FALSE(d.shapes[3].castShadow);  // a floor lying on the ground
    EXPECT_FALSE(d.shapes[4].castShadow);  // a paper-thin slice
    EXPECT_TRUE(d.shapes[5].castShadow);   // faded scenery is still there
}

TEST_F(SceneViewTest, ShapesCutByTheNearPlaneCastNoShadow) {
    Camera& cam = MakeCamera({0, 3, 0}, {90, 0, 0});  // straight down, as in a close-up
    // Looking down from y = 3, this puts the near plane at y = 1.5. The head spans 1.55 to 2.05,
    // on the camera's side of it, and the table's top at 1 lies beyond.
    cam.nearClipPlane = 1.5f;
    MakeShape("Table", MeshShape::Box, {0, 0.5f, 0});                           // 2 m ahead: seen
    MakeShape("Head", MeshShape::Sphere, {0.5f, 1.8f, 0}, {0.5f, 0.5f, 0.5f});  // 0.95 m ahead
    engine.Frame();
    const render::DrawList& d = Draw();
    ASSERT_EQ(d.shapes.size(), 2u);
    EXPECT_TRUE(d.shapes[0].castShadow);
    EXPECT_FALSE(d.shapes[1].castShadow);
}

TEST_F(SceneViewTest, TheViewIsTheMainCamerasOrTheUsualLookWithout) {
    // Copied, not referenced, and taken before any camera exists, so the later Draw() cannot
    // change what is checked here.
    render::Camera fallback = Draw().camera;
    EXPECT_GT(fallback.position.y, 5.0f);  // from above
    const glm::vec3 forward = fallback.rotation * glm::vec3(0, 0, 1);
    // For a unit vector, below -0.5 means looking more than 30 degrees under the horizon.
    EXPECT_LT(forward.y, -0.5f);  // looking down on the cafe

    Camera& cam = MakeCamera({1, 12, -8}, {50, 10, 0}, 35);
    cam.backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    engine.Frame();
    const render::DrawList& d = Draw();
    EXPECT_EQ(d.camera.position, glm::vec3(1, 12, -8));
    EXPECT_LT(Angle(d.camera.rotation, FromEuler({50, 10, 0})), 0.01f);
    EXPECT_EQ(d.camera.fieldOfView, 35);
    EXPECT_EQ(d.clearColor, glm::vec4(0.1f, 0.2f, 0.3f, 1));
}

TEST_F(SceneViewTest, SpritesTakeTheirObjectsPoseAndTiledOnesRepeatPerUnit) {
    GameObject& line = scene().Create("Segment");
    line.transform().set_position({0, 0.02f, 2});
    line.transform().set_eulerAngles({90, 0, 0});
    line.transform().set_localScale({0.5f, 0.5f, 1});
    SpriteRenderer& s = line.AddComponent<SpriteRenderer>();
    s.sprite = "chevron";
    s.size = {2, 6};
    s.drawMode = SpriteDrawMode::Tiled;
    const render::DrawList& d = Draw();
    ASSERT_EQ(d.sprites.size(), 1u);
    EXPECT_EQ(d.sprites[0].sprite, "chevron");
    // The size of 2 by 6 is scaled by 0.5 to 1 by 3 in the world.
    EXPECT_EQ(d.sprites[0].size, glm::vec2(1, 3));
    // Tiling counts units of the sprite's own size before scaling, so the 2 by 6 repeats stay and
    // each one is 0.5 across in the world.
    EXPECT_EQ(d.sprites[0].tiling, glm::vec2(2, 6));
    EXPECT_LT(Angle(d.sprites[0].rotation, FromEuler({90, 0, 0})), 0.01f);
    s.drawMode = SpriteDrawMode::Simple;
    EXPECT_EQ(Draw().sprites[0].tiling, glm::vec2(1, 1));
}

TEST_F(SceneViewTest, AParticleEffectShowsItsBurstUntilTheSpecksDie) {
    GameObject& o = scene().Create("Sparkle");
    o.transform().set_position({1, 2, 3});
    ParticleEffect& fx = o.AddComponent<ParticleEffect>();
    fx.burstCount = 9;
    fx.startLifetime = 0.5f;
    fx.startColor = {1, 0.8f, 0.2f, 1};
    engine.Frame();
    // Without Play() a frame going by starts no burst, and an effect with no specks adds no entry
    // to the list.
    EXPECT_TRUE(Draw().particles.empty());
    fx.Play();
    const render::DrawList& d = Draw();
    ASSERT_EQ(d.particles.size(), 1u);
    ASSERT_EQ(d.particles[0].particles.size(), 9u);
    EXPECT_LT(glm::length(d.particles[0].particles[0].position - glm::vec3(1, 2, 3)), 1e-4f);
    // Half of the 0.5 s lifetime: all nine specks are still alive, and each must have left the
    // starting point.
    engine.RunSeconds(0.25);
    const auto& specks = Draw().particles.at(0).particles;
    ASSERT_EQ(specks.size(), 9u);
    for (const auto& p : specks) EXPECT_GT(glm::length(p.position - glm::vec3(1, 2, 3)), 0.1f);
    // In all 0.55 s have now run, past the lifetime of 0.5 s.
    engine.RunSeconds(0.3);
    EXPECT_TRUE(Draw().particles.empty());
}

}  // namespace
}  // namespace render_test

// Where renderers say they are: world bounds of turned, scaled and clipped shapes, sprites,
// and the matrix the front end draws a shape with.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/sprite_renderer.hpp"

using namespace engine;

namespace {

// Compares axis by axis and names the case, which the table-driven tests need to show the row that
// failed.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class RendererTest : public ::testing::Test {
  protected:
    // Each call makes a new object, so shapes from earlier rows stay in the scene without
    // affecting the bounds asked of this one.
    MeshRenderer& Shape(MeshShape shape, Vector3 size, Transform* parent = nullptr) {
        GameObject& o = engine.scene().Create("shape", parent);
        auto& r = o.AddComponent<MeshRenderer>();
        r.shape = shape;
        r.size = size;
        return r;
    }
    Engine engine;
};

}  // namespace

TEST_F(RendererTest, BoundsOfTurnedAndScaledShapes) {
    // The sine and cosine of 45 degrees. The 2 by 1 box turned about Y covers 2s + 1s = 3s, about
    // 2.12, along both X and Z.
    const float s = std::sqrt(0.5f);
    // Round shapes are expected to be exact and not faceted. The flattened sphere has radii 2, 1
    // and 1; turned 45 degrees, its half-width is sqrt((4 + 1) / 2) = sqrt(2.5).
    struct Case {
        const char* what;
        MeshShape shape;
        Vector3 size, center, position, euler, scale;
        // World values. The tipped cylinder adds its height and its disc, 2s + 1s, on Y and Z. The
        // plane ignores its authored height of 9, and its quarter turn swaps 4 by 2 into 2 by 4.
        Vector3 expectCenter, expectSize;
    } cases[] = {
        {"box as authored",
         MeshShape::Box,
         {2, 1, 1},
         {0, 0, 0},
         {1, 2, 3},
         {0, 0, 0},
         {1, 1, 1},
         {1, 2, 3},
         {2, 1, 1}},
        {"box turned 45 degrees about Y",
         MeshShape::Box,
         {2, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         {0, 45, 0},
         {1, 1, 1},
         {0, 0, 0},
         {3 * s, 1, 3 * s}},
        {"box offset by its center, turned a quarter",
         MeshShape::Box,
         {1, 1, 1},
         {1, 0, 0},
         {0, 0, 0},
         {0, 90, 0},
         {1, 1, 1},
         {0, 0, -1},
         {1, 1, 1}},
        {"box scaled then turned on its side",
         MeshShape::Box,
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 90},
         {3, 1, 1},
         {0, 0, 0},
         {1, 3, 1}},
        {"sphere stays round when turned",
         MeshShape::Sphere,
         {1, 1, 1},
         {0, 0, 0},
         {0, 1, 0},
         {30, 60, 10},
         {2, 2, 2},
         {0, 1, 0},
         {2, 2, 2}},
        {"flattened sphere turned 45 degrees",
         MeshShape::Sphere,
         {2, 2, 2},
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 45},
         {2, 1, 1},
         {0, 0, 0},
         {2 * std::sqrt(2.5f), 2 * std::sqrt(2.5f), 2}},
        {"cylinder lying along X",
         MeshShape::Cylinder,
         {1, 3, 1},
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 90},
         {1, 1, 1},
         {0, 0, 0},
         {3, 1, 1}},
        {"cylinder tipped 45 degrees",
         MeshShape::Cylinder,
         {1, 2, 1},
         {0, 0, 0},
         {0, 0, 0},
         {45, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {1, 2 * s + s, 2 * s + s}},
        {"capsule lying along Z",
         MeshShape::Capsule,
         {1, 4, 1},
         {0, 0, 0},
         {0, 0, 0},
         {90, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {1, 1, 4}},
        {"plane has no thickness",
         MeshShape::Plane,
         {4, 9, 2},
         {0, 0, 0},
         {0, 0.5f, 0},
         {0, 90, 0},
         {1, 1, 1},
         {0, 0.5f, 0},
         {2, 0, 4}},
    };
    for (auto& c : cases) {
        MeshRenderer& r = Shape(c.shape, c.size);
        r.center = c.center;
        Transform& t = r.transform();
        t.set_position(c.position);
        t.set_eulerAngles(c.euler);
        // Scale acts in the shape's own axes before the turn: the box scaled by 3 along X and
        // turned 90 degrees about Z ends up 3 tall, not 3 wide.
        t.set_localScale(c.scale);
        Bounds b = r.bounds();
        ExpectNear(b.center, c.expectCenter, 1e-4f, c.what);
        ExpectNear(b.size(), c.expectSize, 1e-4f, c.what);
    }
}

TEST_F(RendererTest, BoundsFollowTheParentsScaleAndTurn) {
    GameObject& holder = engine.scene().Create("holder");
    holder.transform().set_position(Vector3(10, 0, 0));
    holder.transform().set_localScale(Vector3(2, 2, 2));
    MeshRenderer& r = Shape(MeshShape::Box, Vector3(1, 1, 3), &holder.transform());
    // Local, so the holder's scale doubles the offset: 1 up becomes 2 up in the world, next to the
    // holder's x of 10.
    r.transform().set_localPosition(Vector3(0, 1, 0));
    Bounds before = r.bounds();
    ExpectNear(before.center, Vector3(10, 2, 0), 1e-5f, "scaled parent");
    ExpectNear(before.size(), Vector3(2, 2, 6), 1e-5f, "scaled parent");
    holder.transform().set_eulerAngles(Vector3(0, 90, 0));  // the cached hull must not matter
    Bounds after = r.bounds();
    // The length of 6 moves from Z to X although nothing on the renderer itself has changed.
    ExpectNear(after.size(), Vector3(6, 2, 2), 1e-4f, "turned parent");
}

TEST_F(RendererTest, ClipPlanesShrinkTheBoundsToWhatIsLeft) {
    MeshRenderer& r = Shape(MeshShape::Sphere, Vector3(2, 2, 2));
    r.transform().set_position(Vector3(0, 5, 0));
    r.transform().set_eulerAngles(Vector3(0, 0, 90));  // local +Y points to world -X
    r.clipPlanes.push_back(Plane(Vector3(0, 1, 0), Vector3(0, 0.5f, 0)));  // keep local y >= 0.5
    Bounds b = r.bounds();
    // The kept cap covers local y from 0.5 to 1. With local +Y pointing to world -X, that is world
    // x from -1 to -0.5.
    EXPECT_NEAR(b.min().x, -1, 1e-4f);
    EXPECT_NEAR(b.max().x, -0.5f, 1e-4f);
    EXPECT_LT(b.size().y, 2 * std::sqrt(0.75f) + 1e-3f);  // the cap, narrower than the sphere
    // At local y = 0.5 the cap's radius is sqrt(1 - 0.25), about 0.87, so its true width is about
    // 1.73. The lower limit leaves room for facets that fall short of the circle.
    EXPECT_GT(b.size().y, 1.6f);
    EXPECT_FALSE(r.clippedAway());
    Bounds local = r.localBounds();
    // Local bounds ignore the turn and the position, so the cut shows on y here.
    EXPECT_NEAR(local.min().y, 0.5f, 1e-4f);
    // A second plane facing the other way takes what was left.
    r.clipPlanes.push_back(Plane(Vector3(0, -1, 0), Vector3(0, 0.2f, 0)));
    EXPECT_TRUE(r.clippedAway());
    r.clipPlanes.clear();
    EXPECT_FALSE(r.clippedAway());
    ExpectNear(r.bounds().size(), Vector3(2, 2, 2), 1e-5f, "unclipped again");
}

TEST_F(RendererTest, ShapeMatrixCarriesTheUnitBoxOntoTheBounds) {
    MeshRenderer& r = Shape(MeshShape::Box, Vector3(2, 1, 4));
    r.center = Vector3(0, 0.5f, 0);
    r.transform().set_position(Vector3(3, 0, 0));
    r.transform().set_eulerAngles(Vector3(0, 90, 0));
    glm::mat4 m = r.shapeMatrix();
    Bounds fromMatrix = Bounds::FromMinMax(Vector3(1e9f), Vector3(-1e9f));
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the signs, which visits each corner once: i = 5 gives
        // (0.5, -0.5, 0.5).
        Vector3 corner(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        Vector3 w(m * glm::vec4(corner, 1));
        // The first corner starts a box of zero size, so the placeholder limits above never enter
        // the result.
        if (first) fromMatrix = Bounds(w, Vector3(0));
        first = false;
        fromMatrix.Encapsulate(w);
    }
    Bounds b = r.bounds();
    // A quarter turn keeps the box aligned with the axes, so its corners give the bounds exactly:
    // x from 1 to 5, y from 0 to 1, z from -1 to 1.
    ExpectNear(fromMatrix.min(), b.min(), 1e-4f, "min");
    ExpectNear(fromMatrix.max(), b.max(), 1e-4f, "max");
}

TEST_F(RendererTest, SpriteBoundsLieInItsPlaneOrCoverEveryTurn) {
    GameObject& o = engine.scene().Create("segment");
    auto& sprite = o.AddComponent<SpriteRenderer>();
    sprite.size = Vector2(2, 6);
    o.transform().set_position(Vector3(1, 0.01f, 1));
    o.transform().set_eulerAngles(Vector3(90, 0, 0));  // flat on the floor, its height along Z
    Bounds flat = sprite.bounds();
    ExpectNear(flat.center, Vector3(1, 0.01f, 1), 1e-5f, "flat");
    ExpectNear(flat.size(), Vector3(2, 0, 6), 1e-4f, "flat");
    sprite.faceCamera = true;
    Bounds facing = sprite.bounds();
    // Half the diagonal of the 2 by 6 sprite: sqrt(1 + 9), about 3.16. The bounds become a cube
    // twice that wide, which holds the sprite however it turns.
    float r = std::sqrt(1.0f + 9.0f);
    ExpectNear(facing.size(), Vector3(2 * r), 1e-4f, "facing");
}

TEST_F(RendererTest, LooksAreAuthoredByName) {
    const TypeInfo* mesh = Registry::Get().Find("MeshRenderer");
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->base(), nullptr);
    EXPECT_EQ(mesh->base()->name, "Renderer");
    // Scene files refer to these fields by name, so renaming one would break authored content.
    // FindField has to find inherited ones as well as those of the type itself.
    for (const char* field :
         {"shape", "size", "center", "color", "clipPlanes", "castShadows", "enabled"})
        EXPECT_NE(mesh->FindField(field), nullptr) << field;
    for (const char* type : {"SpriteRenderer", "ParticleEffect", "Sliceable", "Blade"})
        EXPECT_NE(Registry::Get().Find(type), nullptr) << type;
}

TEST_F(RendererTest, HullKeptThroughOneMoreCutIsTheHullBuiltAfresh) {
    // The slicer's pieces start from their original's hull and add one cut: that must give
    // exactly what building the hull from nothing gives, corner for corner.
    const Plane cuts[] = {Plane(Vector3(1, 0, 0.2f), Vector3(0.1f, 0, 0)),
                          Plane(Vector3(0, 0.3f, -1), Vector3(0, 0, 0.2f)),
                          Plane(Vector3(-1, 0.5f, 1), Vector3(-0.2f, 0.1f, 0))};
    for (MeshShape shape : {MeshShape::Sphere, MeshShape::Cylinder, MeshShape::Capsule}) {
        MeshRenderer& kept = Shape(shape, Vector3(1, 2, 1.5f));
        for (const Plane& p : cuts) {
            // Makes the renderer hold a hull for the current planes, so the call after the push
            // has one to extend.
            kept.hull();  // as the slicer asks before it cuts
            kept.clipPlanes.push_back(p);
            ShapeHull fresh = ShapeHull::Of(shape, kept.center, kept.size);
            for (const Plane& q : kept.clipPlanes) fresh.Clip(q);
            // Exact equality, order included: an extended hull that differed by rounding or by
            // corner order would fail.
            EXPECT_EQ(kept.hull().points(), fresh.points());
            EXPECT_EQ(kept.hull().faces(), fresh.faces());
        }
        // Taking a cut back off, or changing an earlier one, builds it again.
        kept.clipPlanes.pop_back();
        // The hull kept so far was cut by the old first plane, and a cut cannot be undone by
        // adding another, so extending it would give the wrong shape.
        kept.clipPlanes[0].distance += 0.05f;
        ShapeHull fresh = ShapeHull::Of(shape, kept.center, kept.size);
        for (const Plane& q : kept.clipPlanes) fresh.Clip(q);
        EXPECT_EQ(kept.hull().points(), fresh.points());
    }
}

TEST_F(RendererTest, BoundsFollowEachAuthoredValueOnceAskedBefore) {
    MeshRenderer& r = Shape(MeshShape::Box, Vector3(2, 2, 2));
    // The steps build on one another: each changes one value of the same renderer and expects the
    // sum of all changes so far.
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector3 center, size;
    };
    // Clipped at x >= 1, the 4 wide plane keeps 1 to 2, so the centre is 1.5 and the width 1.
    // Setting the distance to 0 moves the cut to the origin and leaves 0 to 2.
    const Step steps[] = {
        {"as made", [] {}, {0, 0, 0}, {2, 2, 2}},
        {"resized", [&] { r.size = Vector3(4, 2, 2); }, {0, 0, 0}, {4, 2, 2}},
        {"centre moved", [&] { r.center = Vector3(0, 1, 0); }, {0, 1, 0}, {4, 2, 2}},
        {"made a plane", [&] { r.shape = MeshShape::Plane; }, {0, 1, 0}, {4, 0, 2}},
        {"clipped",
         [&] { r.clipPlanes = {Plane(Vector3(1, 0, 0), Vector3(1, 0, 0))}; },
         {1.5f, 1, 0},
         {1, 0, 2}},
        {"clip plane moved", [&] { r.clipPlanes[0].distance = 0; }, {1, 1, 0}, {2, 0, 2}},
        {"moved", [&] { r.transform().set_position(Vector3(0, 5, 0)); }, {1, 6, 0}, {2, 0, 2}},
        {"unclipped", [&] { r.clipPlanes.clear(); }, {0, 6, 0}, {4, 0, 2}},
    };
    for (const Step& s : steps) {
        s.change();
        // Asked after every step, so whatever the renderer keeps from this answer is out of date
        // at the next change.
        Bounds b = r.bounds();
        ExpectNear(b.center, s.center, 1e-5f, s.what);
        ExpectNear(b.size(), s.size, 1e-5f, s.what);
    }
}

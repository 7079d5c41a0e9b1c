// The floor painted first: which slabs make it, the pieces that paint each visible part of
// it once, what of the rest is cut where the floor would hide it, and the shadow blobs that
// a higher floor covers.
#include "render/floor_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace render {
namespace {

const glm::vec4 kSolid{0.8f, 0.7f, 0.6f, 1.0f};
const glm::vec3 kAbove{0, 12, -9};  // the cafe's camera, high over the hall

// A level box slab from its low corner to its high corner.
ShapeItem Slab(glm::vec3 lo, glm::vec3 hi, glm::vec4 color = kSolid) {
    return {Shape::Box, Trs((lo + hi) * 0.5f, glm::quat(1, 0, 0, 0), hi - lo), color, false};
}

// A level plane at `height` spanning x0..x1 and z0..z1.
ShapeItem FlatPlane(float x0, float z0, float x1, float z1, float height) {
    return {Shape::Plane,
            Trs({(x0 + x1) * 0.5f, height, (z0 + z1) * 0.5f}, glm::quat(1, 0, 0, 0),
                {x1 - x0, 1, z1 - z0}),
            kSolid, false};
}

ShapeItem Block(glm::vec3 centre, glm::vec3 size) {
    return {Shape::Box, Trs(centre, glm::quat(1, 0, 0, 0), size), kSolid, true};
}

// The ground under the hall and the hall's floor on it.
// Heights are binary fractions, so that tops and edges compare exactly.
ShapeItem Ground() { return Slab({-30, -0.25f, -30}, {30, -0.0625f, 30}); }
ShapeItem HallFloor() { return Slab({-5, -0.0625f, -5}, {5, 0.0f, 5}); }

struct Planned {
    std::vector<Bounds> bounds;
    FloorPlan plan;
};

Planned Plan(const std::vector<ShapeItem>& shapes, glm::vec3 camera = kAbove,
             std::vector<std::uint8_t> drawn = {}) {
    Planned p;
    for (const ShapeItem& s : shapes) p.bounds.push_back(ShapeBounds(s));
    if (drawn.empty()) drawn.assign(shapes.size(), 1);
    PlanFloor(shapes, p.bounds, drawn, camera, p.plan);
    return p;
}

// The highest solid slab top over (x, z) among the floor's shapes, or nothing.
bool HighestTop(const Planned& p, float x, float z, float& top) {
    bool found = false;
    for (std::size_t i : p.plan.floor) {
        const Bounds& b = p.bounds[i];
        if (x < b.lo.x || x > b.hi.x || z < b.lo.z || z > b.hi.z) continue;
        top = found ? std::max(top, b.hi.y) : b.hi.y;
        found = true;
    }
    return found;
}

// Checks, on a grid of points off every edge used here, that the tops painted cover each
// point of the floor (exactly once when `once`) and that the last one painted there is the
// highest slab's.
void ExpectTopsPaintTheFloor(const Planned& p, bool once, const std::string& name) {
    SCOPED_TRACE(name);
    int wrong = 0;
    for (float x = -31.0f; x < 31.0f; x += 0.5f)
        for (float z = -31.0f; z < 31.0f; z += 0.5f) {
            const float px = x + 0.0625f, pz = z + 0.1875f;
            int covering = 0;
            float last = 0.0f;
            for (const FloorPiece& piece : p.plan.pieces) {
                if (piece.shape != Shape::Plane || piece.sidesOnly) continue;
                const glm::vec3 c(piece.world[3]);
                const float hx = piece.world[0].x * 0.5f, hz = piece.world[2].z * 0.5f;
                if (px < c.x - hx || px > c.x + hx || pz < c.z - hz || pz > c.z + hz) continue;
                ++covering;
                last = c.y;
            }
            float top = 0.0f;
            const bool floor = HighestTop(p, px, pz, top);
            const bool right =
                floor ? covering >= 1 && (!once || covering == 1) && last == top : covering == 0;
            if (!right && wrong++ < 3)
                ADD_FAILURE() << "at (" << px << ", " << pz << "): " << covering
                              << " tops, last at " << last << ", floor " << (floor ? top : NAN);
        }
}

TEST(FloorPlan, LevelSolidSlabsAtTheBottomMakeTheFloorLowestTopFirst) {
    const ShapeItem tableTop = Slab({1, 0.75f, 1}, {2, 0.78f, 2});
    ShapeItem zone = Slab({-1, 0.0f, -1}, {0, 0.01f, 0}, {0.2f, 0.9f, 0.3f, 0.5f});
    const ShapeItem rug = Slab({-2, 0.0f, -2}, {2, 0.01f, 2});
    ShapeItem turned = HallFloor();  // a quarter turn about Y still lies along the axes
    turned.world = Trs({20, -0.03125f, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)),
                       {4, 0.0625f, 8});
    ShapeItem slanted = HallFloor();  // an eighth turn does not
    slanted.world = Trs({-20, -0.03125f, 0},
                        glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)), {4, 0.0625f, 4});
    ShapeItem tilted = FlatPlane(-3, -3, 3, 3, 0.0f);  // a ramp
    tilted.world =
        Trs({0, 0, 12}, glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)), {6, 1, 6});
    const std::vector<ShapeItem> shapes = {rug,     tableTop, HallFloor(),
                                           zone,    Ground(), turned,
                                           slanted, tilted,   Block({3, 0.5f, 3}, {1, 1, 1})};
    const Planned p = Plan(shapes);
    EXPECT_EQ(p.plan.floor, (std::vector<std::size_t>{4, 2, 5, 0}));
    const std::vector<std::uint8_t> isFloor = {1, 0, 1, 0, 1, 1, 0, 0, 0};
    EXPECT_EQ(p.plan.isFloor, isFloor);
    ASSERT_EQ(p.plan.slabTops.size(), 4u);
    EXPECT_FLOAT_EQ(p.plan.slabTops[0], -0.0625f);
    EXPECT_FLOAT_EQ(p.plan.slabTops[3], 0.01f);
    // The turned slab's footprint is its turned extent: 8 along X, 4 along Z.
    EXPECT_NEAR(p.plan.slabs[2].z - p.plan.slabs[2].x, 8.0f, 1e-4);
    EXPECT_NEAR(p.plan.slabs[2].w - p.plan.slabs[2].y, 4.0f, 1e-4);
}

TEST(FloorPlan, StackedSlabsArePaintedAsPiecesThatCoverEachVisiblePartOnce) {
    struct Case {
        std::string name;
        std::vector<ShapeItem> shapes;
    };
    const Case cases[] = {
        {"the hall floor alone", {HallFloor()}},
        {"floor on the ground", {HallFloor(), Ground()}},
        {"rug in the middle", {Ground(), HallFloor(), Slab({-1, 0, -1}, {1, 0.01f, 2})}},
        {"rug over the floor's edge", {Ground(), HallFloor(), Slab({4, 0, -1}, {7, 0.01f, 1})}},
        {"rug over a corner", {HallFloor(), Slab({4, 0, 4}, {6, 0.02f, 6}), Ground()}},
        {"two rooms side by side, level",
         {Ground(), HallFloor(), Slab({5, -0.05f, -3}, {12, 0.0f, 3})}},
        {"level floors overlapping",
         {Slab({-5, -0.05f, -5}, {5, 0, 5}), Slab({0, -0.05f, 0}, {9, 0, 9})}},
        {"plane floors", {FlatPlane(-6, -6, 6, 6, -0.05f), FlatPlane(-2, -2, 3, 1, 0.0f)}},
        {"rugs on rugs",
         {Ground(), HallFloor(), Slab({-3, 0, -3}, {3, 0.01f, 3}),
          Slab({-1, 0.01f, -4}, {1, 0.02f, 4})}},
    };
    for (const Case& c : cases) {
        const Planned p = Plan(c.shapes);
        ASSERT_EQ(p.plan.floor.size(), c.shapes.size()) << c.name;
        ExpectTopsPaintTheFloor(p, true, c.name);
    }
}

TEST(FloorPlan, ABoxSlabPaintsTheSidesOfEachOfItsPiecesBeforeTheirTops) {
    const std::vector<ShapeItem> shapes = {HallFloor(), Slab({-1, 0, -1}, {1, 0.01f, 1})};
    const Planned p = Plan(shapes);
    // The floor around the rug: four strips, sides first; then the rug.
    ASSERT_EQ(p.plan.pieces.size(), 10u);
    for (int i = 0; i < 4; ++i) {
        const FloorPiece& sides = p.plan.pieces[std::size_t(i)];
        const FloorPiece& top = p.plan.pieces[std::size_t(i) + 4];
        EXPECT_TRUE(sides.sidesOnly);
        EXPECT_EQ(sides.shape, Shape::Box);
        EXPECT_EQ(top.shape, Shape::Plane);
        // The sides span the slab's thickness under the same footprint as the top.
        EXPECT_NEAR(sides.world[1].y, 0.0625f, 1e-6);
        EXPECT_NEAR(sides.world[3].y, -0.03125f, 1e-6);
        EXPECT_NEAR(top.world[3].y, 0.0f, 1e-6);
        EXPECT_EQ(glm::vec2(sides.world[3].x, sides.world[3].z),
                  glm::vec2(top.world[3].x, top.world[3].z));
        EXPECT_EQ(sides.world[0].x, top.world[0].x);
        EXPECT_EQ(sides.world[2].z, top.world[2].z);
        EXPECT_EQ(top.color, kSolid);
    }
    EXPECT_TRUE(p.plan.pieces[8].sidesOnly);
    EXPECT_FLOAT_EQ(p.plan.pieces[9].world[3].y, 0.01f);
}

// Rugs in a line across the ground, each further along both ways: each one cuts the strip
// of ground it lies in into four.
std::vector<ShapeItem> RugsInALine(int rugs) {
    std::vector<ShapeItem> shapes = {Ground()};
    for (int i = 0; i < rugs; ++i) {
        const float at = float(i) * 3.0f - 22.0f;
        shapes.push_back(Slab({at, -0.0625f, at}, {at + 2, 0.0f, at + 2}));
    }
    return shapes;
}

// Whether the straight line from `from` to `to` passes through the box (lo, hi).
bool LineMeetsBox(glm::vec3 from, glm::vec3 to, const Bounds& box) {
    float enter = 0.0f, leave = 1.0f;
    for (int a = 0; a < 3; ++a) {
        const float d = to[a] - from[a];
        if (std::abs(d) < 1e-9f) {
            if (from[a] < box.lo[a] || from[a] > box.hi[a]) return false;
            continue;
        }
        float t0 = (box.lo[a] - from[a]) / d, t1 = (box.hi[a] - from[a]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave;  // a plane is a box of no height
}

TEST(FloorPlan, AFloorRaisedOverTheGroundHidesTheGroundUnderItButForARim) {
    // The cafe's ground lies 15 cm under the hall's floor, which stands 5 cm clear of it.
    const ShapeItem ground = Slab({-30, -0.25f, -30}, {30, -0.125f, 30});
    const ShapeItem raised = Slab({-5, -0.0625f, -5}, {5, 0.0f, 5});
    struct Case {
        std::string name;
        std::vector<ShapeItem> shapes;
        glm::vec3 camera;
        bool hidesTheMiddle;
    };
    const Case cases[] = {
        {"a raised floor", {ground, raised}, kAbove, true},
        {"a raised plane", {ground, FlatPlane(-5, -5, 5, 5, 0.0f)}, kAbove, true},
        {"seen from far to the side", {ground, raised}, {-40, 12, 0}, true},
        {"too small to be worth a cut",
         {ground, Slab({-1, -0.0625f, -1}, {0.9f, 0, 0.9f})},
         kAbove,
         false},
        {"a wide table top",
         {ground, Slab({-1.25f, 0.75f, -1}, {1.25f, 0.78125f, 1})},
         kAbove,
         true},
        {"see-through",
         {ground, Slab({-5, -0.0625f, -5}, {5, 0, 5}, {1, 1, 1, 0.5f})},
         kAbove,
         false},
        {"the camera close over it", {ground, raised}, {0, 2, -9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Planned p = Plan(c.shapes, c.camera);
        ASSERT_EQ(p.plan.floor, (std::vector<std::size_t>{0}));
        const Bounds over = p.bounds[1];
        const bool drawnSolid = c.shapes[1].color.a >= 0.999f;
        auto painted = [&](float x, float z) {
            for (const FloorPiece& piece : p.plan.pieces) {
                if (piece.shape != Shape::Plane) continue;
                const glm::vec3 at(piece.world[3]);
                const float hx = piece.world[0].x * 0.5f, hz = piece.world[2].z * 0.5f;
                if (x >= at.x - hx && x <= at.x + hx && z >= at.z - hz && z <= at.z + hz)
                    return true;
            }
            return false;
        };
        // Every point of the ground that the camera sees past the slab over it is painted.
        int wrong = 0;
        for (float x = -8.0f; x <= 8.0f; x += 0.03125f)
            for (float z = -8.0f; z <= 8.0f; z += 0.25f) {
                const glm::vec3 point(x, -0.125f, z);
                const bool hidden = drawnSolid && LineMeetsBox(c.camera, point, over);
                if (!hidden && !painted(x, z) && wrong++ < 3)
                    ADD_FAILURE() << "(" << x << ", " << z << ") is seen and not painted";
            }
        EXPECT_EQ(!painted(0, 0), c.hidesTheMiddle);
    }
}

TEST(FloorPlan, ASlabCutIntoTooManyPiecesIsPaintedWholeUnderTheRest) {
    struct Case {
        int rugs;
        std::size_t groundTops;  // pieces of the ground's top
        bool once;
    };
    const Case cases[] = {{10, 31, true}, {15, 1, false}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.rugs) + " rugs";
        const std::vector<ShapeItem> shapes = RugsInALine(c.rugs);
        const Planned p = Plan(shapes);
        ASSERT_EQ(p.plan.floor.size(), shapes.size()) << name;
        // The ground comes first: the sides of its pieces, then their tops.
        ASSERT_EQ(p.plan.pieces.size(), 2 * (c.groundTops + std::size_t(c.rugs))) << name;
        EXPECT_EQ(p.plan.pieces[c.groundTops].shape, Shape::Plane) << name;
        EXPECT_TRUE(p.plan.pieces[c.groundTops - 1].sidesOnly) << name;
        if (c.groundTops == 1) {
            EXPECT_EQ(p.plan.pieces[1].world[0].x, 60.0f) << name;  // the whole ground
        }
        ExpectTopsPaintTheFloor(p, c.once, name);
    }
}

TEST(FloorPlan, NoPlanUnlessTheCameraLooksDownOnAFewSolidSlabs) {
    std::vector<ShapeItem> seventeen;
    seventeen.reserve(17);
    for (int i = 0; i < 17; ++i)
        seventeen.push_back(Slab({float(i), -0.05f, 0}, {float(i) + 1, 0.0f, 1}));
    const std::vector<ShapeItem> sixteen(seventeen.begin(), seventeen.end() - 1);
    ShapeItem glass = HallFloor();
    glass.color.a = 0.5f;
    struct Case {
        std::string name;
        std::vector<ShapeItem> shapes;
        glm::vec3 camera;
        std::size_t floor;
    };
    const Case cases[] = {
        {"from above", {Ground(), HallFloor(), Block({0, 0.5f, 0}, {1, 1, 1})}, kAbove, 2},
        {"sixteen slabs", sixteen, kAbove, 16},
        {"seventeen slabs", seventeen, kAbove, 0},
        {"camera under the floor", {Ground(), HallFloor()}, {0, -1, -9}, 0},
        {"camera level with the floor", {Ground(), HallFloor()}, {0, 0.05f, -9}, 0},
        {"camera just above the band", {Ground(), HallFloor()}, {0, 0.11f, -9}, 2},
        {"only see-through slabs", {glass}, kAbove, 0},
        {"no slabs", {Block({0, 0.5f, 0}, {1, 1, 1})}, kAbove, 0},
        {"nothing", {}, kAbove, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ShapeItem> shapes = c.shapes;
        shapes.push_back(Block({0, -0.3f, 0}, {1, 1, 1}));  // reaching into all of them
        const Planned p = Plan(shapes, c.camera);
        EXPECT_EQ(p.plan.floor.size(), c.floor);
        EXPECT_EQ(p.plan.slabs.size(), c.floor);
        EXPECT_EQ(p.plan.isFloor.size(), shapes.size());
        EXPECT_EQ(p.plan.cut.size(), shapes.size());
        if (c.floor == 0) {
            EXPECT_TRUE(p.plan.pieces.empty());
            EXPECT_EQ(std::count(p.plan.isFloor.begin(), p.plan.isFloor.end(), 1), 0);
            EXPECT_EQ(std::count(p.plan.cut.begin(), p.plan.cut.end(), 1), 0);
        } else {
            EXPECT_EQ(p.plan.cut.back(), 1);
        }
    }
}

TEST(FloorPlan, SlabsNotDrawnOrOfTheWrongCountLeaveTheFloor) {
    const std::vector<ShapeItem> shapes = {Ground(), HallFloor(), Block({0, 0.4f, 0}, {1, 1, 1})};
    // The ground is out of view: the hall floor alone is the floor.
    Planned p = Plan(shapes, kAbove, {0, 1, 1});
    EXPECT_EQ(p.plan.floor, (std::vector<std::size_t>{1}));
    EXPECT_EQ(p.plan.cut[0], 0);
    // Bounds for other shapes than the list's make no plan rather than a wrong one.
    p.bounds.pop_back();
    const std::vector<std::uint8_t> drawn(shapes.size(), 1);
    PlanFloor(shapes, p.bounds, drawn, kAbove, p.plan);
    EXPECT_TRUE(p.plan.floor.empty());
    EXPECT_TRUE(p.plan.pieces.empty());
    EXPECT_EQ(p.plan.isFloor.size(), shapes.size());
}

TEST(FloorPlan, OnlyWhatReachesBelowTheFloorUnderItIsCut) {
    struct Case {
        std::string name;
        ShapeItem shape;
        bool drawn;
        std::uint8_t cut;
    };
    const Case cases[] = {
        {"a counter standing on the floor", Block({0, 0.5f, 0}, {2, 1, 1}), true, 0},
        {"a crate sunk into the floor", Block({1, 0.4f, 1}, {1, 1, 1}), true, 1},
        {"a wall whose foot reaches into the ground", Block({-5.1f, 1.0f, 0}, {0.2f, 2.4f, 10}),
         true, 1},
        // Its face against the floor's edge is hidden under the floor's top.
        {"a wall at the floor's edge reaching below its top",
         Block({5.125f, 0.984375f, 0}, {0.25f, 2, 10}), true, 1},
        {"a wall off the floor standing on the ground", Block({6.25f, 0.9375f, 0}, {0.5f, 2, 10}),
         true, 0},
        {"something parked far under the hall", Block({0, -20, 0}, {1, 1, 1}), true, 1},
        {"a pit out past the ground", Block({40, -1, 0}, {2, 2, 2}), true, 0},
        {"a ball hovering over the floor", {Shape::Sphere, Trs({0, 2, 0}), kSolid, true}, true, 0},
        {"a see-through ghost sunk into the floor",
         {Shape::Box, Trs({2, 0.3f, 2}), {1, 1, 1, 0.3f}, true},
         true,
         1},
        {"a sunk crate out of view", Block({1, 0.4f, 1}, {1, 1, 1}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Planned p = Plan({Ground(), HallFloor(), c.shape}, kAbove, {1, 1, c.drawn});
        ASSERT_EQ(p.plan.floor.size(), 2u);
        EXPECT_EQ(p.plan.cut[2], c.cut);
        EXPECT_EQ(p.plan.isFloor[2], 0);
    }
}

TEST(FloorPlan, TheCutSeesTheHighestSlabAtEachPointEdgesIncluded) {
    const Planned p = Plan({Ground(), HallFloor(), Slab({-1, 0, -1}, {1, 0.01f, 1})});
    struct Case {
        float x, z, top;
    };
    const Case cases[] = {
        {0, 0, 0.01f},       {-1, 0.5f, 0.01f},  // on the rug, and on its edge
        {3, 3, 0.0f},        {5.0f, 0, 0.0f},    // on the floor, and on its edge
        {5.0005f, 0, 0.0f},  {6, 0, -0.0625f},   // a hair past that edge, and past it
        {29, -29, -0.0625f}, {31, 0, -1e30f},    // the ground, and beyond everything
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(FloorTopAt(p.plan, c.x, c.z), c.top);
}

float Area(const ShadowBlob& b) {
    return (b.hi.x - b.lo.x) * b.radius.x * (b.hi.y - b.lo.y) * b.radius.y;
}

ShadowBlob BlobAt(glm::vec3 centre, float radius) {
    ShadowBlob b;
    b.centre = centre;
    b.radius = glm::vec2(radius);
    b.opacity = 0.35f;
    return b;
}

TEST(FloorPlan, BlobsUnderAHigherSlabKeepOnlyWhatShows) {
    const Planned p = Plan({Ground(), HallFloor()});
    // The floor stands 1/16 above the ground: seen at a slant its edge hides 1/8 more.
    constexpr float kHidden = 5.125f;
    constexpr float kGround = -0.0625f;
    struct Case {
        std::string name;
        ShadowBlob blob;
        std::size_t pieces;
        float area;  // of what is left, in square units
    };
    const Case cases[] = {
        {"on the hall floor", BlobAt({0, 0, 0}, 1), 1, 4},
        {"on a table", BlobAt({4.5f, 0.8f, 0}, 1), 1, 4},
        {"on the ground, clear of the hall", BlobAt({10, kGround, 0}, 1), 1, 4},
        {"on the ground, under the hall", BlobAt({2, kGround, 2}, 1), 0, 0},
        {"half under the hall's edge", BlobAt({kHidden, kGround, 0}, 1), 1, 2},
        {"under the hall's corner", BlobAt({kHidden, kGround, kHidden}, 1), 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ShadowBlob> blobs = {c.blob};
        HideShadowsUnderFloor(p.plan, blobs);
        ASSERT_EQ(blobs.size(), c.pieces);
        float area = 0.0f;
        for (const ShadowBlob& b : blobs) {
            area += Area(b);
            EXPECT_EQ(b.centre, c.blob.centre);
            EXPECT_EQ(b.radius, c.blob.radius);
            EXPECT_EQ(b.opacity, c.blob.opacity);
            EXPECT_GE(b.lo.x, -1.0f - 1e-5f);
            EXPECT_GE(b.lo.y, -1.0f - 1e-5f);
            EXPECT_LE(b.hi.x, 1.0f + 1e-5f);
            EXPECT_LE(b.hi.y, 1.0f + 1e-5f);
            // What is left lies outside the hall as the slant widens it.
            const float x = c.blob.centre.x + b.lo.x * b.radius.x;
            const float z = c.blob.centre.z + b.lo.y * b.radius.y;
            if (c.blob.centre.y < -0.01f) {
                EXPECT_TRUE(x >= kHidden - 1e-4f || z >= kHidden - 1e-4f);
            }
        }
        EXPECT_NEAR(area, c.area, 1e-3);
        // A blob left whole stays the round one.
        if (c.area == 4) {
            EXPECT_EQ(blobs[0].lo, glm::vec2(-1.0f));
        }
    }
}

TEST(FloorPlan, WithoutAPlanEveryBlobStays) {
    FloorPlan none;
    std::vector<ShadowBlob> blobs = {BlobAt({0, -0.0625f, 0}, 1), BlobAt({3, 0, 0}, 0.5f)};
    HideShadowsUnderFloor(none, blobs);
    EXPECT_EQ(blobs.size(), 2u);
}

}  // namespace
}  // namespace render

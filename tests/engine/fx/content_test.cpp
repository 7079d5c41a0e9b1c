// Looks, effects and blades as scene files author them.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/fx/blade.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/fx/sliceable.hpp"
#include "engine/fx/sprite_renderer.hpp"

using namespace engine;

namespace {

// Loads scene files through the same engine the game uses and inspects the components they
// produce. Objects are found by the ids written in the files, so a test depends on the matching
// content file.
class FxContentTest : public ::testing::Test {
  protected:
    FxContentTest() : files(std::string(CAFE_SOURCE_DIR) + "/tests/engine/fx/content") {
        // Has to come before a test loads anything, since scenes are then asked for by their index
        // in files.
        files.Install(engine);
    }
    Engine engine;
    SceneFiles files;
};

}  // namespace

TEST_F(FxContentTest, SceneFileAuthorsShapesSpritesEffectsAndBlades) {
    Scene& scene = engine.LoadSceneNow(files.IndexOf("looks"));
    GameObject* pizza = scene.FindByFileId("pizza");
    ASSERT_NE(pizza, nullptr);
    auto* look = pizza->GetComponent<MeshRenderer>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->shape, MeshShape::Cylinder);
    EXPECT_EQ(look->size, Vector3(2, 0.1f, 2));
    ASSERT_EQ(look->clipPlanes.size(), 1u);
    // The bounds come from the clipped shape, so the edge lands on 0 only if the plane's normal
    // and position were both read.
    EXPECT_NEAR(look->bounds().min().x, 0, 1e-5f) << "an authored clip plane cuts the shape";
    EXPECT_NEAR(look->color.r, 0xf2 / 255.0f, 1e-6f);

    auto* sprite = scene.FindByFileId("segment")->GetComponent<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->drawMode, SpriteDrawMode::Tiled);
    EXPECT_EQ(sprite->size, Vector2(5, 29));

    auto* sparkle = scene.FindByFileId("sparkle")->GetComponent<ParticleEffect>();
    ASSERT_NE(sparkle, nullptr);
    // No frame has run yet, so the effect must have started during the load.
    EXPECT_TRUE(sparkle->isPlaying()) << "plays on awake";
    EXPECT_EQ(sparkle->burstCount, 20);

    auto* knife = scene.FindByFileId("knife")->GetComponent<Blade>();
    ASSERT_NE(knife, nullptr);
    // A reference by id must resolve to the very object in the scene, hence the pointer
    // comparison.
    EXPECT_EQ(knife->area.get(), pizza);
}

TEST_F(FxContentTest, UnknownShapeNameIsAContentErrorNamingTheField) {
    // Stays empty if the load succeeds, which makes the searches below fail too. They are
    // case-sensitive, so "cone" and "Cone" must each appear.
    std::string message;
    try {
        engine.LoadSceneNow(files.IndexOf("bad_shape"));
    } catch (const ContentError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("cone"), std::string::npos) << message;
    EXPECT_NE(message.find("shape"), std::string::npos) << message;
    EXPECT_NE(message.find("Cone"), std::string::npos) << message;
}

// Particle effects as the game sees them with no window: playing, stopping by themselves,
// lingering specks, and what activation does to them.
#include "engine/fx/particle_effect.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"

using namespace engine;

namespace {

// Drives effects by whole frames with no window. A frame is a fixed 0.1 s, so ten frames are one
// second and the counts in the tests read directly as tenths.
class ParticleEffectTest : public ::testing::Test {
  protected:
    ParticleEffectTest() { engine.SetFixedFrameTime(0.1f); }
    // Adds a stopped effect and then fills it in; playOnAwake is left alone, so a test has to call
    // Play. Specks live 0.5 s, which keeps an effect alive for five frames after it stops playing.
    ParticleEffect& Effect(float duration, bool loop = false, Transform* parent = nullptr) {
        auto& e = engine.scene().Create("fx", parent).AddComponent<ParticleEffect>();
        e.duration = duration;
        e.loop = loop;
        e.startLifetime = 0.5f;
        return e;
    }
    Engine engine;
};

}  // namespace

TEST_F(ParticleEffectTest, OneShotStopsByItselfAfterItsDuration) {
    ParticleEffect& e = Effect(1.0f);
    // A frame before Play shows that the effect does not start by itself.
    engine.Frame();
    EXPECT_FALSE(e.isPlaying());
    e.Play();
    EXPECT_TRUE(e.isPlaying());
    EXPECT_EQ(e.playCount(), 1u);
    engine.RunFrames(9);  // 0.9 s
    EXPECT_TRUE(e.isPlaying());
    EXPECT_NEAR(e.time(), 0.9f, 1e-4f);
    engine.Frame();  // 1.0 s
    EXPECT_FALSE(e.isPlaying());
    EXPECT_TRUE(e.isAlive()) << "its last specks are still out";
    engine.RunFrames(5);  // lifetime 0.5 s after the end
    EXPECT_FALSE(e.isAlive());
}

TEST_F(ParticleEffectTest, LoopingPlaysUntilStoppedAndPlayDoesNotRestartIt) {
    ParticleEffect& e = Effect(0.5f, true);
    e.Play();
    // Three seconds, six times the duration, so the loop has to have wrapped more than once.
    engine.RunFrames(30);
    EXPECT_TRUE(e.isPlaying());
    e.Play();
    EXPECT_EQ(e.playCount(), 1u) << "a looping effect that plays is left as it is";
    // Stop ends the playing but leaves the specks already out; only Clear removes those at once.
    e.Stop();
    EXPECT_FALSE(e.isPlaying());
    EXPECT_TRUE(e.isAlive());
    e.Clear();
    EXPECT_FALSE(e.isAlive());
}

TEST_F(ParticleEffectTest, PlayingAOneShotAgainStartsANewBurst) {
    ParticleEffect& e = Effect(1.0f);
    e.Play();
    engine.RunFrames(8);
    // Called at 0.8 s, before the first burst is over. The clock starts again, so the end moves
    // from 1.0 s to 1.8 s.
    e.Play();
    EXPECT_EQ(e.playCount(), 2u);
    engine.RunFrames(8);  // 1.6 s after the first play, 0.8 s after the second
    EXPECT_TRUE(e.isPlaying());
    engine.RunFrames(2);
    EXPECT_FALSE(e.isPlaying());
}

TEST_F(ParticleEffectTest, FrozenWhileTheGameClockStands) {
    ParticleEffect& e = Effect(1.0f);
    e.Play();
    Time::set_timeScale(0);
    // Three seconds of frames, three times the duration, must not count while the time scale is 0.
    engine.RunFrames(30);  // a rewarded video
    EXPECT_TRUE(e.isPlaying());
    // The whole duration is still ahead, and ten frames at normal speed use it up.
    Time::set_timeScale(1);
    engine.RunFrames(10);
    EXPECT_FALSE(e.isPlaying());
}

TEST_F(ParticleEffectTest, PlayAndStopReachEffectsOnChildren) {
    ParticleEffect& root = Effect(1.0f);
    ParticleEffect& spark = Effect(3.0f, false, &root.transform());
    ParticleEffect& hidden = Effect(3.0f, false, &root.transform());
    hidden.gameObject().SetActive(false);
    root.Play();
    EXPECT_TRUE(spark.isPlaying());
    EXPECT_FALSE(hidden.isPlaying());
    // At 1.2 s the root's 1.0 s are over and the spark's 3.0 s are not.
    engine.RunFrames(12);
    EXPECT_FALSE(root.isPlaying());
    EXPECT_TRUE(spark.isPlaying()) << "each child keeps its own duration";
    // The root has already ended by itself, yet its Stop must still reach the child.
    root.Stop();
    EXPECT_FALSE(spark.isPlaying());
}

TEST_F(ParticleEffectTest, ActivationRulesPlayOnAwakeAndClearing) {
    ParticleEffect& e = Effect(1.0f, true);
    GameObject& o = e.gameObject();
    o.SetActive(false);
    e.Play();
    EXPECT_FALSE(e.isPlaying()) << "an inactive effect does not play";
    o.SetActive(true);
    e.Play();
    engine.Frame();
    o.SetActive(false);
    EXPECT_FALSE(e.isPlaying());
    EXPECT_FALSE(e.isAlive()) << "deactivation clears the specks too";
    e.playOnAwake = true;
    o.SetActive(true);
    EXPECT_TRUE(e.isPlaying());
    // The Play on the inactive object was not counted. The two are the Play after activation and
    // the start caused by playOnAwake.
    EXPECT_EQ(e.playCount(), 2u);
}

TEST_F(ParticleEffectTest, CopyStartsStoppedUnlessItPlaysOnAwake) {
    ParticleEffect& e = Effect(5.0f);
    e.Play();
    // The copy takes over the authored fields but not the running state of its playing original.
    GameObject& copy = engine.scene().Instantiate(e.gameObject());
    auto* c = copy.GetComponent<ParticleEffect>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->duration, 5.0f);
    EXPECT_FALSE(c->isPlaying());
    e.playOnAwake = true;
    GameObject& second = engine.scene().Instantiate(e.gameObject());
    // Checked without a frame in between, so the copy must have started within Instantiate.
    EXPECT_TRUE(second.GetComponent<ParticleEffect>()->isPlaying());
}

TEST_F(ParticleEffectTest, ScriptsPlayByNameAndReadTheState) {
    ParticleEffect& e = Effect(1.0f);
    ASSERT_TRUE(Registry::Call(e, "Play"));
    const FieldInfo* playing = Registry::Get().Find("ParticleEffect")->FindField("isPlaying");
    ASSERT_NE(playing, nullptr);
    ASSERT_TRUE(playing->property.has_value());
    // Reads the state through the registered property instead of the C++ method, as a script
    // would, and expects a JSON boolean.
    EXPECT_EQ(playing->property->get(static_cast<Component*>(&e)), Json(true));
    ASSERT_TRUE(Registry::Call(e, "Stop"));
    EXPECT_EQ(playing->property->get(static_cast<Component*>(&e)), Json(false));
}

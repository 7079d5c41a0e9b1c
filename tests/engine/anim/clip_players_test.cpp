// Animators, legacy clips and blend shapes as a scene file authors them, and the legacy clip
// player and blend shapes on their own.
#include "anim_fixture.hpp"
#include "engine/anim/legacy_animation.hpp"
#include "engine/anim/skinned_shape.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"

using namespace engine;
using namespace engine::testing;

namespace {

// Plays animation from authored scene content and from components built in code, then checks
// states, events and clip time after known stretches of game time. The authored tests share a
// fixture that installs the content folder into the engine before the test body runs, so loading
// scene 0 can find it and objects can then be looked up by file id. Clip events land in an
// EventReceiver, whose record shows both their order and their count. The remaining tests need no
// content and set the component fields themselves.
class AuthoredAnimation : public AnimScene {
  protected:
    AuthoredAnimation() : files(std::string(CAFE_SOURCE_DIR) + "/tests/engine/anim/content") {
        files.Install(engine);
    }
    SceneFiles files;
};

TEST_F(AuthoredAnimation, AuthoredCharacterCooksWithItsClipEvents) {
    Scene& s = engine.LoadSceneNow(0);
    GameObject* cook = s.FindByFileId("cook");
    ASSERT_NE(cook, nullptr);
    auto* a = cook->Find("Model")->GetComponent<Animator>();
    auto* r = cook->GetComponent<EventReceiver>();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->states.size(), 4u);
    EXPECT_EQ(a->states[2].events.size(), 2u);
    EXPECT_EQ(a->currentState(1), "Hold");
    a->SetBool("isRunning", true);
    engine.RunSeconds(0.2);
    EXPECT_EQ(a->currentState(), "Run");
    a->SetBool("Cooking", true);  // from any state, running included
    engine.Frame();
    // Both flags are cleared while Cook plays. Its end leads back to Idle, and a flag still set
    // could take the model out of Idle again before the last check.
    a->SetBool("Cooking", false);
    a->SetBool("isRunning", false);
    EXPECT_EQ(a->currentState(), "Cook");
    engine.RunSeconds(1.2);
    // The receiver is on the worker above the model; the clip's end goes back to idle.
    EXPECT_EQ(r->calls, (std::vector<std::string>{"AnimationCenter", "StopAnim"}));
    engine.RunSeconds(0.2);
    EXPECT_EQ(a->currentState(), "Idle");
}

TEST_F(AuthoredAnimation, LegacyClipPlaysWhenItsObjectIsShown) {
    Scene& s = engine.LoadSceneNow(0);
    GameObject* notice = s.FindByFileId("notice");
    auto* clip = notice->GetComponent<LegacyAnimation>();
    auto* r = notice->GetComponent<EventReceiver>();
    EXPECT_FALSE(clip->isPlaying());
    // This second passes while the object is hidden and must not count towards the clip, whose
    // time starts at SetActive(true).
    engine.RunSeconds(1);
    notice->SetActive(true);
    EXPECT_TRUE(clip->isPlaying());
    // No event has come after 1.4 s and one has after 1.6 s, so StopAnim lies between the two. The
    // clip plays on past it, so the event does not end it.
    engine.RunSeconds(1.4);
    EXPECT_TRUE(r->calls.empty());
    engine.RunSeconds(0.2);
    EXPECT_EQ(r->Count("StopAnim"), 1);
    EXPECT_TRUE(clip->isPlaying());
    engine.RunSeconds(0.5);
    EXPECT_FALSE(clip->isPlaying());
    // 1.4 + 0.2 + 0.5 = 2.1 s have passed, but the time is held at the clip's length of 2 s.
    // Running out does not rewind, unlike Stop().
    EXPECT_EQ(clip->time(), 2.0f);
    // Shown again: played again from the start.
    notice->SetActive(false);
    notice->SetActive(true);
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_EQ(clip->time(), 0.0f);
}

TEST_F(AuthoredAnimation, BlendShapesLoadByNameAndStartAtZero) {
    Scene& s = engine.LoadSceneNow(0);
    auto* lock = s.FindByFileId("lock")->GetComponent<SkinnedShape>();
    EXPECT_EQ(lock->blendShapeCount(), 2);
    EXPECT_EQ(lock->GetBlendShapeIndex("Bent"), 1);
    EXPECT_EQ(lock->GetBlendShapeIndex("Gone"), -1);
    EXPECT_EQ(lock->GetBlendShapeWeight(0), 0.0f);
}

using LegacyClip = AnimScene;

TEST_F(LegacyClip, PlayRunsTheClipOnceAndStopRewinds) {
    GameObject& o = engine.scene().Create("panel");
    o.SetActive(false);  // fields set before it is first enabled, as a scene file sets them
    auto& clip = o.AddComponent<LegacyAnimation>();
    clip.playAutomatically = false;
    clip.length = 0.5f;
    o.SetActive(true);
    engine.RunFrames(5);
    EXPECT_FALSE(clip.isPlaying());
    clip.Play();
    engine.RunSeconds(0.25);
    EXPECT_TRUE(clip.isPlaying());
    // 0.25 s of a 0.5 s clip is half of it. The tolerance of 0.02 stands for 0.01 s, as time moves
    // in whole frames.
    EXPECT_NEAR(clip.normalizedTime(), 0.5f, 0.02f);
    clip.Stop();
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_EQ(clip.time(), 0.0f);
    clip.Play();
    engine.RunSeconds(0.6);
    EXPECT_FALSE(clip.isPlaying());
}

TEST_F(LegacyClip, LoopingClipPlaysOnAndStandsStillAtTimeScaleZero) {
    GameObject& o = engine.scene().Create("alert");
    auto& clip = o.AddComponent<LegacyAnimation>();
    clip.loop = true;
    clip.length = 0.3f;
    clip.Play();
    // 2 s is more than six times the length of 0.3 s, so a clip that did not loop would have ended
    // long before.
    engine.RunSeconds(2);
    EXPECT_TRUE(clip.isPlaying());
    const float t = clip.time();
    Time::set_timeScale(0);
    engine.RunFrames(50);
    EXPECT_EQ(clip.time(), t);
}

using BlendShapes = AnimScene;

TEST_F(BlendShapes, LockOpensThroughItsFirstBlendShape) {
    GameObject& o = engine.scene().Create("lock");
    auto& shape = o.AddComponent<SkinnedShape>();
    shape.blendShapes = {"Open"};
    // The weight is replaced by each call, not added to: the steps 0, 4, 8 and so on end at 4 x 25
    // = 100, where a sum would reach 1300.
    for (int i = 0; i <= 25; ++i) shape.SetBlendShapeWeight(0, 4.0f * static_cast<float>(i));
    EXPECT_EQ(shape.GetBlendShapeWeight(0), 100.0f);
}

TEST_F(BlendShapes, IndexTheMeshDoesNotHaveIsSkippedWithALine) {
    GameObject& o = engine.scene().Create("door");
    auto& shape = o.AddComponent<SkinnedShape>();
    // Emptied first, so that the last line read below can only come from the calls in this test.
    Log::ClearRecent();
    shape.SetBlendShapeWeight(0, 50);
    EXPECT_EQ(shape.GetBlendShapeWeight(0), 0.0f);
    ASSERT_FALSE(Log::Recent().empty());
    EXPECT_NE(Log::Recent().back().find("door"), std::string::npos);
}

}  // namespace

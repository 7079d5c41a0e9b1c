// The authored tween animation: loaded from a scene file, played on start, replayed from its
// start pose, stopped with its behaviour, fading whatever has an alpha.
#include "engine/tween/tween_animation.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"
#include "tween_fixture.hpp"

using namespace engine;
using engine::testing::TweenScene;

namespace {

// Something with an opacity, like a canvas group.
struct Fader : Component {
    float alpha = 1;
};
// The lambda runs while this constant is initialised, so the type and its alpha field are
// registered without a test having to call a set-up function.
const bool registered = [] {
    RegisterType<Fader>("TestFader").Base<Component>().Field("alpha", &Fader::alpha);
    return true;
}();

class TweenAnimationTest : public TweenScene {
  protected:
    // The fields are filled in after AddComponent, so autoplay can only take effect if the
    // component reads it later, when it starts. The 0.5 s duration is 30 frames at the fixture's
    // 1/60 s, and the frame counts in the tests below rest on that.
    TweenAnimation& Animated(GameObject& o, TweenAnimation::Kind kind, Vector3 end,
                             bool autoplay = false) {
        auto& a = o.AddComponent<TweenAnimation>();
        a.kind = kind;
        a.endValue = end;
        a.duration = 0.5f;
        a.autoplay = autoplay;
        return a;
    }
};

TEST_F(TweenAnimationTest, AuthoredFieldsLoadFromASceneFile) {
    SceneFiles files(std::string(CAFE_SOURCE_DIR) + "/tests/engine/tween/content");
    files.Install(engine);
    Scene& s = engine.LoadSceneNow(0);
    GameObject* panel = s.FindByFileId("panel");
    ASSERT_NE(panel, nullptr);
    auto* a = panel->GetComponent<TweenAnimation>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, TweenAnimation::Kind::Punch);
    // The component sits on the panel but drives its child, so the pose that Rewind restores
    // further down is read from Icon and not from the panel.
    EXPECT_EQ(a->target.get(), &panel->Find("Icon")->transform());
    EXPECT_EQ(a->endValue, Vector3(0.3f, 0.3f, 0));
    EXPECT_EQ(a->ease, Ease::Linear);
    EXPECT_EQ(a->loops, -1);
    EXPECT_EQ(a->loopType, LoopType::Yoyo);
    EXPECT_EQ(a->vibrato, 2);
    EXPECT_FALSE(a->autoplay);
    engine.RunFrames(10);
    EXPECT_FALSE(a->isPlaying());
    // Played by name, as an authored event would.
    ASSERT_TRUE(Registry::Call(*a, "Play"));
    engine.RunFrames(200);
    EXPECT_TRUE(a->isPlaying());
    ASSERT_TRUE(Registry::Call(*a, "Rewind"));
    EXPECT_EQ(panel->Find("Icon")->transform().localScale(), Vector3(2, 2, 2));
}

TEST_F(TweenAnimationTest, AutoplayPlaysOnceTheBehaviourStarts) {
    GameObject& o = Make("o");
    TweenAnimation& a = Animated(o, TweenAnimation::Kind::Scale, {3, 3, 3}, true);
    EXPECT_FALSE(a.isPlaying());
    engine.Frame();
    EXPECT_TRUE(a.isPlaying());
    engine.RunFrames(30);
    EXPECT_EQ(o.transform().localScale(), Vector3(3, 3, 3));
    EXPECT_FALSE(a.isPlaying());
}

TEST_F(TweenAnimationTest, RestartPutsTheTargetBackAtItsStartPoseAndPlaysAgain) {
    GameObject& o = Make("o", {1, 0, 0});
    TweenAnimation& a = Animated(o, TweenAnimation::Kind::LocalMove, {1, 2, 0});
    // With relative set, endValue is an offset from the start pose: (1, 0, 0) + (1, 2, 0) gives
    // the (2, 2, 0) expected after the run.
    a.relative = true;
    a.Play();
    engine.RunFrames(31);
    EXPECT_EQ(o.transform().localPosition(), Vector3(2, 2, 0));
    a.Restart();
    EXPECT_EQ(o.transform().localPosition(), Vector3(1, 0, 0));
    engine.RunFrames(10);
    a.Restart();  // half-way: back to the start again, not from where it was
    EXPECT_EQ(o.transform().localPosition(), Vector3(1, 0, 0));
    // Ending at (2, 2, 0) again shows that the start pose was not captured anew in mid-run. Had
    // the offset been added to a half-way position, the end would lie beyond that point.
    engine.RunFrames(31);
    EXPECT_EQ(o.transform().localPosition(), Vector3(2, 2, 0));
}

TEST_F(TweenAnimationTest, PlayWhilePlayingLeavesTheRunAlone) {
    GameObject& o = Make("o");
    TweenAnimation& a = Animated(o, TweenAnimation::Kind::Rotate, {0, 90, 0});
    a.Play();
    engine.RunFrames(20);
    const Quaternion mid = o.transform().localRotation();
    a.Play();
    EXPECT_EQ(o.transform().localRotation(), mid);
    // 20 + 11 = 31 frames, just over the 30 of one run. If the second Play had begun the run
    // again, only 11 frames would have passed since then and the exact end rotation could not be
    // there yet.
    engine.RunFrames(11);
    EXPECT_EQ(o.transform().localRotation(), glm::normalize(FromEuler({0, 90, 0})));
}

TEST_F(TweenAnimationTest, EndlessYoyoPunchRunsUntilStoppedOrDisabled) {
    GameObject& o = Make("o");
    TweenAnimation& a = Animated(o, TweenAnimation::Kind::Punch, {0.5f, 0.5f, 0.5f});
    a.loops = -1;
    a.loopType = LoopType::Yoyo;
    a.Play();
    // 300 frames are 5 s, or ten passes of 0.5 s, so a finite run would be long over.
    engine.RunFrames(300);
    EXPECT_TRUE(a.isPlaying());
    a.set_enabled(false);
    EXPECT_FALSE(a.isPlaying());
    // Read after disabling, so the test fixes that the scale no longer changes, not which scale
    // the punch is left at.
    const Vector3 s = o.transform().localScale();
    engine.RunFrames(10);
    EXPECT_EQ(o.transform().localScale(), s);
}

TEST_F(TweenAnimationTest, FadeDrivesTheAlphaOfTheObject) {
    GameObject& o = Make("notice");
    auto& f = o.AddComponent<Fader>();
    TweenAnimation& a = Animated(o, TweenAnimation::Kind::Fade, {});
    // A fade takes its goal from endAlpha, which is why endValue is passed empty above.
    a.endAlpha = 0.25f;
    a.Play();
    engine.RunFrames(15);
    EXPECT_LT(f.alpha, 1.0f);
    EXPECT_GT(f.alpha, 0.25f);
    engine.RunFrames(16);
    EXPECT_EQ(f.alpha, 0.25f);
    a.Rewind();
    EXPECT_EQ(f.alpha, 1.0f);
}

TEST_F(TweenAnimationTest, FadeOnAnObjectWithoutAlphaSaysSoAndDoesNothing) {
    GameObject& o = Make("plain");
    TweenAnimation& a = Animated(o, TweenAnimation::Kind::Fade, {});
    // Emptied first so that whatever is found in the log afterwards was written since this point.
    Log::ClearRecent();
    a.Play();
    EXPECT_FALSE(a.isPlaying());
    ASSERT_FALSE(Log::Recent().empty());
    EXPECT_NE(Log::Recent().back().find("plain"), std::string::npos);
}

TEST_F(TweenAnimationTest, CopyOfAPlayingAnimationIsIdleAndSeparate) {
    GameObject& o = Make("o");
    TweenAnimation& a = Animated(o, TweenAnimation::Kind::Scale, {2, 2, 2});
    a.Play();
    engine.RunFrames(5);
    GameObject& copy = engine.scene().Instantiate(o);
    auto* b = copy.GetComponent<TweenAnimation>();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isPlaying());
    // Stopping the idle copy must not reach the tween of the source. If the copy had taken over
    // the running handle, this call would end the animation on a.
    b->Stop();
    EXPECT_TRUE(a.isPlaying());
    EXPECT_EQ(b->endValue, Vector3(2, 2, 2));
}

}  // namespace

// The level star: the stored level shown on creation, a level-up beyond the stored level saved
// and celebrated for 4.3 s, and one that does not go beyond it kept in memory only.
#include "game/economy/player_star.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/text.hpp"
#include "game/core/tweens.hpp"

using namespace engine;
using namespace cafe;

namespace {

// The engine runs at a fixed 1/60 s frame over an in-memory store, so RunSeconds ends on a
// predictable frame and a moment can be pinned from both sides. Each test starts with MakeStar,
// which sets anim, animLabel and label; a later call points them at the new star's objects.
class LevelStar : public ::testing::Test {
  protected:
    LevelStar() {
        Prefs::Use(&store);
        engine.SetFixedFrameTime(1.0f / 60.0f);
        engine.scene().Create("Effects").AddComponent<Tweens>();
    }
    // Runs before the members are destroyed, so Prefs lets go of the store while it still exists.
    ~LevelStar() override { Prefs::Use(nullptr); }

    // The level-up animation comes first among the star's children, inactive, with a label of
    // its own: the star's label is the other one.
    PlayerStar& MakeStar(int storedLevel) {
        // A negative level stands for a key that was never written; 0 is stored like any other
        // level.
        if (storedLevel >= 0) Prefs::SetInt("PlayerLevel", storedLevel);
        GameObject& star = engine.scene().Create("LevelStar");
        anim = &engine.scene().Create("LevelUp", &star.transform());
        animLabel = &engine.scene().Create("Level", &anim->transform()).AddComponent<Text>();
        anim->SetActive(false);
        label = &engine.scene().Create("Level", &star.transform()).AddComponent<Text>();
        // Added last because the star finds its label and shows the stored level during creation,
        // so both must be in place by now. anim and textAnim are filled in only afterwards, so
        // creation cannot depend on them.
        PlayerStar& s = star.AddComponent<PlayerStar>();
        s.anim = anim;
        s.textAnim = animLabel;
        return s;
    }

    // Declared before the engine and therefore destroyed after it.
    MemoryStore store;
    Engine engine;
    GameObject* anim = nullptr;
    Text* animLabel = nullptr;
    Text* label = nullptr;
};

TEST_F(LevelStar, CreationShowsTheStoredLevelOnTheStarsOwnLabel) {
    PlayerStar& star = MakeStar(3);
    EXPECT_EQ(PlayerStar::Instance, &star);
    EXPECT_EQ(star.text.get(), label);
    EXPECT_EQ(star.level, 3);
    EXPECT_EQ(label->text, "3");
    EXPECT_EQ(animLabel->text, "");
}

TEST_F(LevelStar, AbsentLevelShowsZeroAndStoresNothing) {
    PlayerStar& star = MakeStar(-1);
    EXPECT_EQ(star.level, 0);
    EXPECT_EQ(label->text, "0");
    // Reading an absent level must not write the default back.
    EXPECT_FALSE(store.HasKey("PlayerLevel"));
}

TEST_F(LevelStar, LevelUpBeyondTheStoredLevelIsStoredAndAnimatedForFourPointThreeSeconds) {
    PlayerStar& star = MakeStar(3);
    engine.Frame();
    star.IncrementLevel();
    EXPECT_EQ(star.level, 4);
    EXPECT_EQ(store.GetInt("PlayerLevel", -1), 4);
    EXPECT_TRUE(anim->activeSelf());
    EXPECT_EQ(animLabel->text, "4");
    // The save and the animation's label change at once; the star's own label keeps the old level
    // until partway through the animation.
    EXPECT_EQ(label->text, "3");
    EXPECT_GT(engine.scene().System<TweenSystem>().CountOn(star.transform()), 0);
    // Pins the label change: still 3 after 2.2 s, 4 after 2.2 + 0.15 = 2.35 s.
    engine.RunSeconds(2.2);
    EXPECT_EQ(label->text, "3");
    engine.RunSeconds(0.15);
    EXPECT_EQ(label->text, "4");
    // Pins the end: the animation is still on at 2.35 + 1.9 = 4.25 s and off at 4.4 s.
    engine.RunSeconds(1.9);
    EXPECT_TRUE(anim->activeSelf());
    engine.RunSeconds(0.15);
    EXPECT_FALSE(anim->activeSelf());
}

TEST_F(LevelStar, LevelUpNotBeyondTheStoredLevelChangesOnlyTheLevelInMemory) {
    PlayerStar& star = MakeStar(5);
    // Lowers only the level in memory: 1 + 1 = 2 does not exceed the stored 5, so no routine or
    // tween starts.
    star.level = 1;
    star.IncrementLevel();
    EXPECT_EQ(star.level, 2);
    EXPECT_EQ(store.GetInt("PlayerLevel", -1), 5);
    EXPECT_FALSE(anim->activeSelf());
    EXPECT_EQ(star.runningRoutines(), 0);
    EXPECT_EQ(engine.scene().System<TweenSystem>().CountOn(star.transform()), 0);
}

TEST_F(LevelStar, TwoLevelUpsOnAFreshStartAreEachStoredAndShareTheAnimation) {
    PlayerStar& star = MakeStar(3);
    engine.Frame();
    star.IncrementLevel();
    engine.RunSeconds(1.0);
    // The second level-up does not replace the first routine; both run on, one second apart.
    star.IncrementLevel();
    EXPECT_EQ(store.GetInt("PlayerLevel", -1), 5);
    EXPECT_EQ(animLabel->text, "5");
    EXPECT_EQ(star.runningRoutines(), 2);
    // The first animation puts the shared object away 4.3 s after it began.
    engine.RunSeconds(3.45);
    // At 1.0 + 3.45 = 4.45 s the first routine has ended and the second has until about 5.3 s, so
    // the object goes off under the second one. At 5.45 s both are done.
    EXPECT_FALSE(anim->activeSelf());
    EXPECT_EQ(label->text, "5");
    engine.RunSeconds(1.0);
    EXPECT_EQ(star.runningRoutines(), 0);
}

TEST_F(LevelStar, StarWithoutItsAnimationStillStoresTheLevel) {
    PlayerStar& star = MakeStar(0);
    // With both references null the routine must still run to the label change, not stop at the
    // missing objects.
    star.anim = nullptr;
    star.textAnim = nullptr;
    star.IncrementLevel();
    EXPECT_EQ(store.GetInt("PlayerLevel", -1), 1);
    engine.RunSeconds(4.5);
    EXPECT_EQ(label->text, "1");
}

TEST_F(LevelStar, HiddenStarShowsTheNewLevelWhenItComesBack) {
    struct Case {
        const char* when;
        float hiddenAfter;  // seconds after the level-up; below 0: hidden before it
    };
    for (const Case& c :
         {Case{"hidden before the level-up", -1}, Case{"hidden mid-animation", 1}}) {
        SCOPED_TRACE(c.when);
        PlayerStar& star = MakeStar(3);
        engine.Frame();
        if (c.hiddenAfter < 0) star.gameObject().SetActive(false);
        star.IncrementLevel();
        if (c.hiddenAfter >= 0) {
            engine.RunSeconds(c.hiddenAfter);
            star.gameObject().SetActive(false);
        }
        EXPECT_EQ(store.GetInt("PlayerLevel", -1), 4);
        // In the second case the star returns 1 + 1 = 2 s after the level-up, before the normal
        // label change at about 2.3 s. The 4 must therefore come from the return itself.
        engine.RunSeconds(1.0);
        star.gameObject().SetActive(true);
        engine.Frame();
        EXPECT_EQ(label->text, "4");
        // activeSelf is the object's own flag, so being hidden along with the star would not be
        // enough here.
        EXPECT_FALSE(anim->activeSelf());
        // The frame lets the destruction take effect before the next case builds its own star.
        Destroy(star.gameObject());
        engine.Frame();
        store.DeleteAll();
    }
}

}  // namespace

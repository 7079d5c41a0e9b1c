// The advert-paid extras of the cafe and its small settings: boosters switched on by a rewarded
// video for their time only, bonuses in the cafe (a one-time one stays taken across a
// restart), skins unlocked by videos and remembered, the rating prompt and the settings panel
// with its haptics switch.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/anim/legacy_animation.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/services/haptics.hpp"
#include "engine/services/local_ads.hpp"
#include "engine/services/local_analytics.hpp"
#include "engine/services/review.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/wallet.hpp"
#include "game/progression/bonus_trigger.hpp"
#include "game/progression/booster_controller.hpp"
#include "game/progression/customization_manager.hpp"
#include "game/progression/rate_us_panel.hpp"
#include "game/progression/settings.hpp"
#include "game/services/ad_manager.hpp"
#include "game/stations/ingredient_box.hpp"

using namespace engine;
using namespace cafe;

namespace {

// The tests load a small cafe from a fixture scene and drive it through its buttons, the player's
// position and simulated time. Preferences live in an in-memory store that outlasts each scene, so
// loading the fixture again acts as a restart: saved state returns and everything else starts
// over. A rewarded extra follows one path: the offer appears, its button starts a local video that
// stops game time, and the test ends the video with an outcome that decides whether the effect is
// given. The store and services must be in place before the cafe loads, because its components
// read them as they start.
const char* kFixture = CAFE_SOURCE_DIR "/tests/game/content/extras/cafe.json";

class Extras : public ::testing::Test {
  protected:
    Extras() : files(SceneFiles::DefaultContentDir()) {
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
        Services::AttachTo(engine);
        Ads().SetVideoSeconds(1000);  // the tests end every video themselves
        LoadCafe();
    }
    ~Extras() override {
        // The pending reward, the time scale and the preferences store are global state that would
        // leak into the next test. The store must also be detached here because it is a member
        // about to be destroyed.
        AdManager::rewardFunction = nullptr;
        Time::set_timeScale(1);
        Prefs::Use(nullptr);
    }

    // A fresh scene from the fixture with the same store: a restart of the game.
    void LoadCafe() {
        // A reward still pending from the old scene must not be carried into the new one.
        AdManager::rewardFunction = nullptr;
        Scene& scene = engine.NewScene("extras");
        files.LoadFile(scene, kFixture);
        engine.Frame();
        engine.Frame();
    }
    GameObject* Find(const std::string& id) { return engine.scene().FindByFileId(id); }
    template <class T>
    T& Get(const std::string& id) {
        GameObject* o = Find(id);
        T* c = o ? o->GetComponent<T>() : nullptr;
        // A wrong id or a missing component throws with the id in the message, so the test fails
        // there instead of dereferencing null.
        if (!c) throw std::runtime_error("no component on " + id);
        return *c;
    }
    // The cast to a reference throws if another ad service is installed, so the tests cannot go on
    // without control of the video.
    LocalAds& Ads() { return dynamic_cast<LocalAds&>(Services::Ads()); }
    // Ends the running video with `outcome` and checks that game time stood still during it and
    // runs again one frame later. The caller must have clicked an offer first. A failed assertion
    // leaves only this helper, and the test itself goes on.
    void Watch(AdOutcome outcome) {
        ASSERT_TRUE(Ads().playing());
        EXPECT_EQ(Time::timeScale(), 0);
        Ads().Finish(outcome);
        engine.Frame();
        EXPECT_EQ(Time::timeScale(), 1);
    }
    PickUpObjects& Stack() { return Get<PickUpObjects>("player/holder"); }
    void PlayerAt(const std::string& id) {
        Find("player")->transform().set_position(Find(id)->transform().position());
        // A tenth of a second is about six frames, which gives the triggers time to notice the
        // player's new place.
        engine.RunSeconds(0.1);
    }
    void PlayerAway() {
        Find("player")->transform().set_position(Vector3{0, 0, 12});
        engine.RunSeconds(0.1);
    }
    // Returns at once if the object is already active, so a test waiting for a new offer must
    // first be sure that the old one has gone. The id has to exist in the fixture, as the lookup
    // is not checked for null.
    void RunUntilActive(const std::string& id, double maxSeconds) {
        const double end = engine.clock().time + maxSeconds;
        while (!Find(id)->activeSelf() && engine.clock().time < end) engine.Frame();
        ASSERT_TRUE(Find(id)->activeSelf()) << id << " was not shown";
    }

    // Declared before the engine so that it is destroyed after it, and with it after any scene
    // still loaded.
    MemoryStore store;
    Engine engine;
    SceneFiles files;
};

// ---- boosters ------------------------------------------------------------------------------

TEST_F(Extras, AProfitBoosterDoublesPaymentsForItsTimeAndNotAfter) {
    CashHolder& till = Get<CashHolder>("till/pile");
    // Returns what one payment added to the pile, whatever it held before. Each call also uses up
    // a second of game time, which counts against a running booster.
    auto paid = [&](int payment) {
        const int before = till.HeldMoney();
        till.LeaveMoney(payment);
        engine.RunSeconds(1);
        return till.HeldMoney() - before;
    };
    EXPECT_EQ(paid(10), 10);
    RunUntilActive("profit", 4);
    // A closed video pays nothing.
    Get<Button>("profit").Click();
    Watch(AdOutcome::Close);
    EXPECT_EQ(paid(10), 10);
    Get<Button>("profit").Click();
    EXPECT_EQ(AdManager::rewardPlacement, "ad_rewarded_booster_profit");
    Watch(AdOutcome::Reward);
    EXPECT_EQ(Get<BoosterController>("boosters").boostersTaken, 1);
    EXPECT_EQ(paid(10), 20);
    // The payment above took 1 s of the boost, so the next one is left at about 28 s and measured
    // at 29 s. Two more seconds bring the last payment to about 31 s, past the 30 s limit.
    engine.RunSeconds(27);
    EXPECT_EQ(paid(10), 20) << "still within its 30 s";
    engine.RunSeconds(2);
    EXPECT_EQ(paid(10), 10);
}

TEST_F(Extras, CapacityAndSpeedBoostersLastTheirTimeAndAreSavedNowhere) {
    NavAgent& agent = Get<NavAgent>("player");
    const float speed = agent.speed;
    RunUntilActive("capacity", 4);
    RunUntilActive("speed", 4);
    Get<Button>("capacity").Click();
    Watch(AdOutcome::Reward);
    Get<Button>("speed").Click();
    Watch(AdOutcome::Reward);
    EXPECT_EQ(Stack().maxCountObjects, 16);
    EXPECT_FLOAT_EQ(agent.speed, speed * 1.5f);
    // A restart while they run ends them.
    LoadCafe();
    // The store is the same one, so a boosted value written to it would show up here as 16.
    EXPECT_EQ(Stack().maxCountObjects, 8);
    EXPECT_FLOAT_EQ(Get<NavAgent>("player").speed, speed);
    RunUntilActive("capacity", 4);
    Get<Button>("capacity").Click();
    Watch(AdOutcome::Reward);
    // The boost is taken again after the restart to see it run out by itself, which it must have
    // done by 31 s.
    engine.RunSeconds(31);
    EXPECT_EQ(Stack().maxCountObjects, 8);
}

// The capacity button comes back (a few seconds here) before its boost's time is up: the
// second boost keeps the capacity at twice the player's own, and when the last one ends it is
// the player's own again, not doubled for good.
TEST_F(Extras, OverlappingBoostsOfOneKindEndWithThePlayersOwnValue) {
    NavAgent& agent = Get<NavAgent>("player");
    // The player's own speed is read before any boost, as the base for every later comparison.
    const float speed = agent.speed;
    for (int taken = 0; taken < 2; ++taken) {
        RunUntilActive("capacity", 4);
        Get<Button>("capacity").Click();
        Watch(AdOutcome::Reward);
        RunUntilActive("speed", 4);
        Get<Button>("speed").Click();
        Watch(AdOutcome::Reward);
        // On the second pass the first boost is still running. Multiplying the current value would
        // give 32 here and 2.25 times the speed below, so the factor must apply to the player's
        // own value.
        EXPECT_EQ(Stack().maxCountObjects, 16) << "boost " << taken + 1;
        EXPECT_FLOAT_EQ(agent.speed, speed * 1.5f) << "boost " << taken + 1;
    }
    engine.RunSeconds(25);  // the first pair has ended, the second runs
    // The first boost's end must not put back 8 while the second one is still counting.
    EXPECT_EQ(Stack().maxCountObjects, 16);
    EXPECT_FLOAT_EQ(agent.speed, speed * 1.5f);
    // This makes 40 s since the second pair was taken, so no boost is left.
    engine.RunSeconds(15);
    EXPECT_EQ(Stack().maxCountObjects, 8);
    EXPECT_FLOAT_EQ(agent.speed, speed);
}

TEST_F(Extras, ABoosterIsOfferedForItsSecondsWithItsTimerFillingAndNeverWithoutAVideo) {
    RunUntilActive("speed", 4);
    Image& timer = Get<Image>("speedTimer");
    engine.RunSeconds(5);
    // Half full after 5 s means an offer of about 10 s; the tolerance of 0.05 allows half a second
    // either way.
    EXPECT_NEAR(timer.fillAmount, 0.5f, 0.05f);
    engine.RunSeconds(5.1);
    EXPECT_FALSE(Find("speed")->activeSelf()) << "its offer is over";
    RunUntilActive("speed", 4);
    EXPECT_LT(timer.fillAmount, 0.1f) << "each offer fills from empty";

    Ads().SetAvailable(false);
    // Eleven seconds outlast an offer that was already on screen when the videos ran out.
    engine.RunSeconds(11);
    for (const char* id : {"profit", "capacity", "speed"}) {
        engine.RunSeconds(0);
        EXPECT_FALSE(Find(id)->activeSelf()) << id;
    }
    // Offers otherwise appear within about 4 s, so a further 30 s would have shown new ones if a
    // missing video did not hold them back.
    engine.RunSeconds(30);
    for (const char* id : {"profit", "capacity", "speed"})
        EXPECT_FALSE(Find(id)->activeSelf()) << id;
}

// ---- bonuses -------------------------------------------------------------------------------

TEST_F(Extras, AOneTimeBonusStartedAndClosedEarlyIsTakenAndStaysTakenAcrossARestart) {
    EXPECT_FALSE(Find("cashBonus")->activeSelf()) << "hidden at start";
    RunUntilActive("cashBonus", 7);
    PlayerAt("cashBonus");
    EXPECT_TRUE(Find("cashPanel")->activeSelf());
    EXPECT_EQ(Get<Text>("cashLabel").text, "+200");
    EXPECT_FALSE(Get<PlayerMovement>("player").enabled()) << "the player stands still";

    // No video: the panel stays open and the notice plays.
    Ads().SetAvailable(false);
    engine.Frame();
    Get<Button>("cashYes").Click();
    EXPECT_TRUE(Find("cashPanel")->activeSelf());
    EXPECT_TRUE(Get<LegacyAnimation>("notice").isPlaying());
    Ads().SetAvailable(true);
    engine.Frame();

    // Read before the click, so that money paid at the click or after the video would both be
    // noticed.
    const int coins = Wallet::Instance->coins;
    Get<Button>("cashYes").Click();
    EXPECT_FALSE(Find("cashPanel")->activeSelf());
    EXPECT_FALSE(Find("cashBonus")->activeSelf());
    EXPECT_TRUE(Get<PlayerMovement>("player").enabled());
    // The key is written by the click, while the video is still playing. Closing the video early
    // therefore cannot win the offer back.
    EXPECT_EQ(Prefs::GetInt("cash_bonus_get_once"), 1);
    Watch(AdOutcome::Close);
    EXPECT_EQ(Wallet::Instance->coins, coins) << "closed early: no money";
    PlayerAway();
    // The bonus first appeared within 7 s, so 10 s is long enough for a second offer to show
    // itself.
    engine.RunSeconds(10);
    EXPECT_FALSE(Find("cashBonus")->activeSelf());

    LoadCafe();
    engine.RunSeconds(10);
    EXPECT_FALSE(Find("cashBonus")->activeSelf()) << "never offered again";
}

TEST_F(Extras, ABonusPaysItsEffectOnARewardedVideoAndComesBackAfterItsWait) {
    RunUntilActive("shelfBonus", 7);
    // Declined: hidden for a fresh wait, then offered again.
    PlayerAt("shelfBonus");
    ASSERT_TRUE(Find("shelfPanel")->activeSelf());
    Get<Button>("shelfNo").Click();
    EXPECT_FALSE(Find("shelfPanel")->activeSelf());
    EXPECT_FALSE(Find("shelfBonus")->activeSelf());
    EXPECT_TRUE(Get<PlayerMovement>("player").enabled());
    // The player leaves the spot first, so that the next visit is a new entry into the trigger.
    PlayerAway();
    RunUntilActive("shelfBonus", 7);

    PlayerAt("shelfBonus");
    Get<Button>("shelfYes").Click();
    EXPECT_EQ(AdManager::rewardPlacement, "ad_rewarded_bonus_shelves");
    Watch(AdOutcome::Reward);
    engine.RunSeconds(2);
    EXPECT_EQ(Get<IngredientBox>("shelf10").GetInredientsCount(), 5);
    EXPECT_EQ(Get<IngredientBox>("shelf6").GetInredientsCount(), 3);
    // A repeatable bonus saves no mark that it was taken, which is why it can be offered again
    // below.
    EXPECT_FALSE(Prefs::HasKey("shelf_bonus_get_once"));
    PlayerAway();
    RunUntilActive("shelfBonus", 7);
}

// ---- skins ---------------------------------------------------------------------------------

TEST_F(Extras, ASkinUnlockedByVideosStaysChosenAcrossARestart) {
    // The lookup finds the window although it is inactive, so its component can be used before the
    // window is opened.
    CustomizationManager& window = Get<CustomizationManager>("skins");
    EXPECT_FALSE(Find("skins")->activeSelf()) << "the window starts hidden";
    Find("skins")->SetActive(true);
    window.UiSwap(+1);
    EXPECT_EQ(Get<Text>("skinName").text, "Baker");
    EXPECT_TRUE(Find("previewBaker")->activeSelf());
    EXPECT_FALSE(Find("previewChef")->activeSelf());
    ASSERT_TRUE(Find("skinAd")->activeSelf());
    EXPECT_EQ(Get<Text>("skinAdCount").text, "2");

    Get<Button>("skinAd").Click();
    EXPECT_EQ(AdManager::rewardPlacement, "ad_rewarded_skin_1");
    Watch(AdOutcome::Close);
    EXPECT_EQ(window.skinStruct[1].skinsAdCost, 2) << "a closed video leaves the cost";
    // Each rewarded video takes one off the cost, 2 to 1 to 0, and at 0 the advert button
    // disappears.
    for (int i = 0; i < 2; ++i) {
        Get<Button>("skinAd").Click();
        Watch(AdOutcome::Reward);
    }
    EXPECT_EQ(window.skinStruct[1].skinsAdCost, 0);
    EXPECT_FALSE(Find("skinAd")->activeSelf());
    // Browsing changes only the preview; this call puts the shown skin on the player and saves the
    // choice.
    window.SetSkin();
    EXPECT_TRUE(Find("player/skinBaker")->activeSelf());
    EXPECT_FALSE(Find("player/skinChef")->activeSelf());

    LoadCafe();
    EXPECT_EQ(Prefs::GetInt("SkinUsed"), 1);
    // The default of -1 tells a saved cost of 0 from a cost that was never saved.
    EXPECT_EQ(Prefs::GetInt("skin_1_ad", -1), 0);
    EXPECT_TRUE(Find("player/skinBaker")->activeSelf());
    EXPECT_FALSE(Find("player/skinChef")->activeSelf());
    EXPECT_EQ(Get<CustomizationManager>("skins").skinStruct[1].skinsAdCost, 0);
    // The third skin keeps its cost of 3, so the videos paid for the chosen skin alone.
    EXPECT_EQ(Get<CustomizationManager>("skins").skinStruct[2].skinsAdCost, 3);

    // Round the ends.
    CustomizationManager& again = Get<CustomizationManager>("skins");
    again.UiSetSkin(2);
    // With three skins, stepping on from index 2 wraps to 0, and stepping back from 0 wraps to 2.
    again.UiSwap(+1);
    EXPECT_EQ(again.uiSelectedSkin, 0);
    again.UiSwap(-1);
    EXPECT_EQ(again.uiSelectedSkin, 2);
}

TEST_F(Extras, ASavedSkinThisWindowDoesNotHaveIsReplacedByTheFirst) {
    Prefs::SetInt("SkinUsed", 9);
    LoadCafe();
    EXPECT_TRUE(Find("player/skinChef")->activeSelf());
    // The saved value is corrected too, so the next start does not meet the index 9 again.
    EXPECT_EQ(Prefs::GetInt("SkinUsed"), 0);
}

// ---- rating --------------------------------------------------------------------------------

TEST_F(Extras, TheRatingPromptIsAskedForOnceAndNeverAgainAfterADecline) {
    auto& review = dynamic_cast<LocalReview&>(Services::Review());
    engine.RunSeconds(4);
    EXPECT_EQ(review.infoRequests(), 0);
    engine.RunSeconds(2);
    EXPECT_EQ(review.infoRequests(), 1) << "about 5 s after a fresh start";
    // The prompt is shown only after the request has been answered, so it gets a few more frames.
    engine.RunSeconds(0.1);
    ASSERT_TRUE(Find("prompt")->activeSelf());
    Get<RateUsPanel>("rate").OnClickNope();
    EXPECT_EQ(Prefs::GetInt("N_rate"), 259200);
    EXPECT_EQ(Prefs::GetInt("game_rated"), 1);
    EXPECT_FALSE(Find("prompt")->activeSelf());

    LoadCafe();
    // With the countdown at zero, only the saved `game_rated` mark can still hold the prompt back.
    Get<RateUsPanel>("rate").N = 0;  // even with the countdown over
    engine.RunSeconds(20);
    // Services are not reset by a reload, so this count covers both runs: the single request came
    // from the first.
    EXPECT_EQ(review.infoRequests(), 1);
}

TEST_F(Extras, RatingLaunchesTheReviewFlowAndReportsItOnce) {
    auto& review = dynamic_cast<LocalReview&>(Services::Review());
    auto& events = dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics());
    engine.RunSeconds(6);
    ASSERT_TRUE(Find("prompt")->activeSelf());
    // A pause saves the countdown.
    Get<RateUsPanel>("rate").N = 40;
    engine.SetApplicationPaused(true);
    // The pause is handled within a frame, and the countdown must be in the store by then, since a
    // paused application may never resume.
    engine.Frame();
    EXPECT_EQ(Prefs::GetInt("N_rate"), 40);
    engine.SetApplicationPaused(false);
    engine.Frame();
    Get<RateUsPanel>("rate").OnClickRateUs();
    engine.RunSeconds(0.1);
    EXPECT_EQ(review.flowsLaunched(), 1);
    EXPECT_EQ(events.Count("game_rated"), 1);
    EXPECT_FALSE(Find("rate")->activeSelf());
}

// ---- settings ------------------------------------------------------------------------------

TEST_F(Extras, TheSettingsPanelPausesTheGameAndItsSwitchTurnsHapticsOff) {
    Settings& settings = Get<Settings>("settings");
    EXPECT_EQ(Prefs::GetInt("sounds"), 1);
    EXPECT_EQ(Prefs::GetInt("music"), 1);
    EXPECT_EQ(Prefs::GetInt("vibState"), 1);
    settings.PanelSet(true);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(Find("panel")->activeSelf());
    auto& haptics = dynamic_cast<LocalHaptics&>(Services::Haptics());
    // Only the difference is checked, so pulses from loading the cafe do not matter.
    const auto pulses = haptics.pulses().size();
    settings.Vibrate(2);
    ASSERT_EQ(haptics.pulses().size(), pulses + 1);
    EXPECT_EQ(haptics.pulses().back(), HapticImpact::Heavy);
    Get<Toggle>("vib").Click();
    EXPECT_EQ(Prefs::GetInt("vibState"), 0);
    EXPECT_FALSE(settings.vibrating);
    settings.Vibrate(0);
    // The count has not moved since the heavy pulse, so neither the switch's own click nor the
    // call after it made one.
    EXPECT_EQ(haptics.pulses().size(), pulses + 1);
    settings.PanelSet(false);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(Find("panel")->activeSelf());
}

TEST_F(Extras, AFirstStartSwitchesOnOnlyTheSoundSwitchesTheSaveDoesNotHold) {
    // A save from before the haptics switch ("vibState" absent) keeps the player's "off".
    struct Case {
        // An empty optional means the key is absent from the save, which is different from a
        // stored 0.
        const char* name;
        std::optional<int> sounds, music;
        int wantSounds, wantMusic;
    };
    for (const Case& c : {Case{"fresh install", {}, {}, 1, 1}, Case{"sounds off", 0, {}, 0, 1},
                          Case{"music off", {}, 0, 1, 0}, Case{"both off", 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        MemoryStore saved;
        if (c.sounds) saved.SetInt("sounds", *c.sounds);
        if (c.music) saved.SetInt("music", *c.music);
        // The case's own store must be in use before the cafe loads, because the missing switches
        // are filled in during start.
        Prefs::Use(&saved);
        LoadCafe();
        // A default of -1 would reveal a key that was left unwritten, which a default of 0 would
        // pass off as "off".
        EXPECT_EQ(saved.GetInt("sounds", -1), c.wantSounds);
        EXPECT_EQ(saved.GetInt("music", -1), c.wantMusic);
        EXPECT_EQ(saved.GetInt("vibState", -1), 1);
        engine.NewScene("empty");  // the cafe goes before its store does
        Prefs::Use(&store);
    }
}

TEST_F(Extras, TheSavedHapticsStateIsAppliedAtStart) {
    struct Case {
        int saved;
        bool vibrating;
        bool serviceOn;
    };
    // The value 2 separates the three results: `vibrating` is true only for 1, while the service
    // and the toggle are on for both 1 and 2. The 0 case also shows that a stored "off" is not
    // mistaken for a missing key and switched on.
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, true}}) {
        SCOPED_TRACE(c.saved);
        Prefs::SetInt("vibState", c.saved);
        LoadCafe();
        EXPECT_EQ(Get<Settings>("settings").vibrating, c.vibrating);
        EXPECT_EQ(Services::Haptics().enabled(), c.serviceOn);
        EXPECT_EQ(Get<Toggle>("vib").isOn, c.saved != 0);
    }
}

}  // namespace

// Quests: each quest counts its notification and saves the count under its quest type; the
// first completion of a target is reported once and shows the complete sign for 1.9 s; the
// reward button pays through the wallet; a reusable quest's target grows by its base target,
// a one-time quest goes for good; counts, targets and completions come back after a restart.
#include "game/progression/quest.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/services/local_analytics.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/customers/client.hpp"
#include "game/economy/wallet.hpp"
#include "game/progression/quest_button_panel.hpp"
#include "game/progression/quest_system.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/stations/ingredient_box.hpp"

using namespace engine;
using namespace cafe;

namespace {

const char* kFixture = CAFE_SOURCE_DIR "/tests/game/content/quests/cafe.json";

// Plays whole game starts against one store. The store and the services outlive each Launch, so a
// second Launch acts as a restart: saved keys and the analytics counts carry over, while the scene
// and its quests are built anew.
class Quests : public ::testing::Test {
  protected:
    Quests() : files(SceneFiles::DefaultContentDir()) {
        Prefs::Use(&store);
        // Clears what earlier tests sent, since the tests compare exact event counts.
        Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~Quests() override { Prefs::Use(nullptr); }

    // A start of the game with the store as it stands.
    void Launch() {
        // Replaces the previous scene, so pointers and references into it must not be used after
        // another Launch.
        Scene& scene = engine.NewScene("quests");
        files.LoadFile(scene, kFixture);
        engine.Frame();
        engine.RunSeconds(0.2);  // the template and leftovers are gone after 0.1 s
    }

    GameObject* Find(const std::string& id) { return engine.scene().FindByFileId(id); }
    QuestSystem& Window() { return *Find("quests/window")->GetComponent<QuestSystem>(); }
    GameObject& Badge() { return *Find("quests/badge"); }
    GameObject& SignText() { return *Find("quests/sign/text"); }
    // The active quest of that title, or null.
    Quest* QuestNamed(const std::string& name) {
        // Skips empty entries and compares the quest's title, not the quest type that names its
        // store keys.
        for (auto& q : Window().activeQuests)
            if (q && q->questStruct.questName == name) return q.get();
        return nullptr;
    }
    // Only for a quest that is still active. Once a one-time quest may have been claimed, use
    // QuestNamed, which can return null.
    QuestButtonPanel& Panel(const std::string& name) {
        Quest* q = QuestNamed(name);
        EXPECT_NE(q, nullptr) << name;
        return *q->panel;
    }
    // Without a wallet the result is a number no test expects, so a missing wallet fails the
    // comparison instead of passing as 0 coins.
    int Coins() { return Wallet::Instance ? Wallet::Instance->coins : -999999; }
    // The cast to a reference throws if another analytics implementation is installed, so a wrong
    // setup cannot pass as a count of 0.
    LocalEventAnalytics& events() {
        return dynamic_cast<LocalEventAnalytics&>(Services::EventAnalytics());
    }
    // Raises the shared notification directly; no client object is needed, and whichever quests
    // listen at that moment count it.
    static void Serve(int customers) {
        for (int i = 0; i < customers; ++i) Client::manageClientAction.Raise();
    }
    static void Bring(int items) {
        for (int i = 0; i < items; ++i) IngredientBox::ingredientPutAction.Raise();
    }
    // The player opens the window and presses the quest's reward button.
    void Claim(const std::string& name) {
        // Opening comes first because counting does not redraw the panel: the reward button shows
        // up only when the window opens on a reached target.
        Window().ShowWindow();
        Panel(name).getRewardButton->Click();
    }

    MemoryStore store;
    Engine engine;
    SceneFiles files;
};

// ---- building the window ------------------------------------------------------------------

TEST_F(Quests, AFreshStartBuildsOnePanelPerQuestInListOrderAndHidesTheWindow) {
    Launch();
    QuestSystem& window = Window();
    EXPECT_TRUE(window.init);
    EXPECT_FALSE(window.gameObject().activeSelf());
    ASSERT_EQ(window.activeQuests.size(), 3u);
    EXPECT_EQ(window.activeQuests[0]->questStruct.questName, "Serve customers");
    EXPECT_EQ(window.activeQuests[2]->questStruct.questName, "Buy buildings");
    // The template is gone; only the three copies stay under the list.
    EXPECT_EQ(window.questParent->childCount(), 3);
    QuestButtonPanel& serve = Panel("Serve customers");
    EXPECT_EQ(serve.questName->text, "Serve customers");
    EXPECT_EQ(serve.questImage->sprite, "client");
    EXPECT_EQ(serve.currentProgress->text, "0/5");
    for (auto& label : serve.questReward) EXPECT_EQ(label->text, "50");
    // At 0 of 5 the reward is out of reach, so the two buttons show the opposite of the claimable
    // state.
    EXPECT_FALSE(serve.getRewardButton->gameObject().activeSelf());
    EXPECT_TRUE(serve.unableButton->gameObject().activeSelf());
    EXPECT_FALSE(Badge().activeSelf());
    // Building the window only reads the counts; a key appears with the first notification.
    EXPECT_FALSE(store.HasKey("ManageClients_current"));
}

// ---- counting -----------------------------------------------------------------------------

TEST_F(Quests, TheFifthCustomerCompletesTheQuestOnceWithTheSignForOnePointNineSeconds) {
    Launch();
    Serve(4);
    // Each notification saves the count right away, so nothing is lost if the game ends before the
    // target.
    EXPECT_EQ(store.GetInt("ManageClients_current"), 4);
    EXPECT_FALSE(SignText().activeSelf());
    EXPECT_EQ(events().Count("quest"), 0);

    Serve(1);
    EXPECT_EQ(store.GetInt("ManageClients_current"), 5);
    EXPECT_EQ(events().Count("quest"), 1);
    // The report's key is the title with underscores followed by the target, here 5. It is what
    // later stops a second report.
    EXPECT_TRUE(store.HasKey("Serve_customers5"));
    EXPECT_TRUE(SignText().activeSelf());
    EXPECT_TRUE(Badge().activeSelf());
    // Counted quietly: the panel is drawn again only when the window opens.
    EXPECT_EQ(Panel("Serve customers").currentProgress->text, "0/5");
    // Pins the sign's end: on after 1.8 s, off after 1.95 s.
    engine.RunSeconds(1.8);
    EXPECT_TRUE(SignText().activeSelf());
    engine.RunSeconds(0.15);
    EXPECT_FALSE(SignText().activeSelf());
    EXPECT_TRUE(Badge().activeSelf()) << "the badge stays";

    // Opening redraws the panel from the count: 5/5 fills the bar to 1 and swaps the two buttons.
    Window().ShowWindow();
    QuestButtonPanel& serve = Panel("Serve customers");
    EXPECT_EQ(serve.currentProgress->text, "5/5");
    EXPECT_FLOAT_EQ(serve.progressBar->fillAmount, 1.0f);
    EXPECT_TRUE(serve.getRewardButton->gameObject().activeSelf());
    EXPECT_FALSE(serve.unableButton->gameObject().activeSelf());
}

// Calls the reporting function without a window or a quest, so the rule of one report per name and
// target is seen to live in the store key alone.
TEST_F(Quests, AQuestReportNamesTheQuestWithUnderscoresOncePerTarget) {
    LocalProgressAnalytics& progress =
        dynamic_cast<LocalProgressAnalytics&>(Services::ProgressAnalytics());
    EXPECT_TRUE(AnalyticsManager::SendQuestProgress("Serve many customers", 10));
    // The same name and target find their key already saved and return false; target 20 makes a
    // new key and goes through.
    EXPECT_FALSE(AnalyticsManager::SendQuestProgress("Serve many customers", 10));
    EXPECT_TRUE(AnalyticsManager::SendQuestProgress("Serve many customers", 20));
    EXPECT_EQ(store.GetInt("Serve_many_customers10"), 1);
    EXPECT_EQ(progress.Count("completed Serve_many_customers 10"), 1);
    EXPECT_EQ(progress.Count("completed Serve_many_customers 20"), 1);
    ASSERT_EQ(events().Count("quest"), 2);
    const AnalyticsEvent* first = nullptr;
    // Takes the earliest quest event and passes over events of other names, so the value checked
    // belongs to the report for 10, not 20.
    for (const AnalyticsEvent& e : events().Sent())
        if (e.name == "quest") {
            first = &e;
            break;
        }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fields.at("params").at("Serve_many_customers"), 10);
    // One flush for each accepted report; the refused one causes none.
    EXPECT_EQ(events().flushes(), 2);
}

TEST_F(Quests, CountsBeyondTheTargetStayAndAreNotReportedAgain) {
    Launch();
    Serve(7);
    // Customers six and seven also find the count at or above 5, but the report for 5 was already
    // sent by the fifth.
    EXPECT_EQ(events().Count("quest"), 1);
    Window().ShowWindow();
    QuestButtonPanel& serve = Panel("Serve customers");
    EXPECT_EQ(serve.currentProgress->text, "7/5");
    // The label tells the true 7/5, while the bar stops at full although 7 / 5 is 1.4.
    EXPECT_FLOAT_EQ(serve.progressBar->shownFill(), 1.0f);
}

TEST_F(Quests, EachQuestCountsOnlyItsOwnNotification) {
    Launch();
    Serve(2);
    Bring(1);
    // Two customers and one ingredient end up under separate keys, so neither notification leaks
    // into the other quest.
    EXPECT_EQ(store.GetInt("ManageClients_current"), 2);
    EXPECT_EQ(store.GetInt("BringIngredients_current"), 1);
    EXPECT_FALSE(store.HasKey("BuyBuilding_current")) << "nothing feeds BuyBuilding";
}

TEST_F(Quests, ACountSavedAtTheTargetAndOneStepMoreRaisesNoSecondSign) {
    Launch();
    Serve(5);
    // Waits past the 1.9 s of the sign, so a sign seen later could only be a new one.
    engine.RunSeconds(2.0);
    ASSERT_FALSE(SignText().activeSelf());
    // The next launch starts at 5/5; one more customer finds the report already sent.
    Launch();
    Serve(1);
    EXPECT_EQ(store.GetInt("ManageClients_current"), 6);
    // The count covers both launches, because a launch does not reset the services. The saved
    // report key refuses the sixth customer's completion, and without a new report there is no
    // sign.
    EXPECT_EQ(events().Count("quest"), 1);
    EXPECT_FALSE(SignText().activeSelf());
}

// ---- the reward ---------------------------------------------------------------------------

TEST_F(Quests, AReusableQuestClaimedAtSevenOfFiveTargetsTenAndKeepsItsCount) {
    // Saved before the launch, because quests and wallet take their values from the store when
    // they start.
    store.SetInt("ManageClients_current", 7);
    store.SetInt("Coins", 100);
    Launch();
    Claim("Serve customers");
    EXPECT_EQ(Coins(), 150);
    EXPECT_TRUE(Panel("Serve customers").GetComponentInChildren<ParticleEffect>(true)->isPlaying());
    EXPECT_EQ(store.GetInt("Coins"), 150);
    // The new target is the old one plus the base target, 5 + 5 = 10. The count is not reduced by
    // 5, so the two surplus customers still help towards the next reward.
    EXPECT_EQ(store.GetInt("ManageClients_target"), 10);
    EXPECT_EQ(store.GetInt("ManageClients_current"), 7);
    QuestButtonPanel& serve = Panel("Serve customers");
    EXPECT_EQ(serve.currentProgress->text, "7/10");
    // 7 is below 10, so the same claim that paid also takes the button away and a second press has
    // nothing to pay.
    EXPECT_FALSE(serve.getRewardButton->gameObject().activeSelf());
    EXPECT_TRUE(serve.unableButton->gameObject().activeSelf());
    // Only a quest that goes for good is marked completed; the mark would keep a reusable one from
    // being built at the next launch.
    EXPECT_FALSE(store.HasKey("ManageClients_completed"));

    // Target 10 is a new completion: reported and signed once more.
    Window().HideWindow();
    // Continues from the kept count: 7 + 3 = 10 reaches the new target, whose report key differs
    // from the one for 5.
    Serve(3);
    EXPECT_TRUE(store.HasKey("Serve_customers10"));
    EXPECT_TRUE(SignText().activeSelf());
}

TEST_F(Quests, AOneTimeQuestClaimedIsRemovedAndNotBuiltAgain) {
    store.SetInt("BringIngredients_current", 3);
    Launch();
    Claim("Bring ingredients");
    EXPECT_EQ(Coins(), 30);
    EXPECT_EQ(store.GetInt("BringIngredients_completed"), 1);
    EXPECT_EQ(QuestNamed("Bring ingredients"), nullptr);
    // The quest leaves the list at once, but its panel object needs a moment longer, so the
    // children are counted only after 0.15 s.
    EXPECT_EQ(Window().activeQuests.size(), 2u);
    engine.RunSeconds(0.15);
    EXPECT_EQ(Window().questParent->childCount(), 2);

    // The saved completion mark makes the builder skip this quest, though its count of 3 is still
    // in the store.
    Launch();
    EXPECT_EQ(Window().activeQuests.size(), 2u);
    EXPECT_EQ(QuestNamed("Bring ingredients"), nullptr);
    Bring(1);
    EXPECT_EQ(store.GetInt("BringIngredients_current"), 3) << "a removed quest counts no more";
}

TEST_F(Quests, TheRewardPaysOnlyOnceTheTargetIsReached) {
    Launch();
    Serve(4);
    Window().ShowWindow();
    QuestButtonPanel& serve = Panel("Serve customers");
    serve.getRewardButton->Click();  // hidden: a player cannot press it
    // Called directly as well, because the rule must hold inside both methods and not depend on
    // the button being hidden. At 4 of 5 neither pays nor raises the target.
    QuestNamed("Serve customers")->RewardMoney();
    QuestNamed("Serve customers")->OptionalReload();
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(store.HasKey("ManageClients_target"));
    EXPECT_EQ(serve.targetProgressValue, 5);
}

TEST_F(Quests, ClosingTheWindowLeavesTheBadgeOnOnlyWhileARewardWaits) {
    Launch();
    Serve(5);
    engine.RunSeconds(2.0);
    // Looking without claiming must not clear the badge, since the reward still waits when the
    // window closes.
    Window().ShowWindow();
    Window().HideWindow();
    EXPECT_TRUE(Badge().activeSelf());
    Window().ShowWindow();
    // The claim raises the target to 10, so the count stands at 5/10 and no reward is left to
    // point at.
    Panel("Serve customers").getRewardButton->Click();
    Window().HideWindow();
    EXPECT_FALSE(Badge().activeSelf());
}

// ---- a restart ----------------------------------------------------------------------------

TEST_F(Quests, ARestartBringsBackCountsTargetsAndSavedValuesOutOfRange) {
    // In both number fields -1 means that the key is left out, so the negative count under test
    // has to be another value, here -4.
    struct Case {
        const char* what;
        int savedCount;   // -1: absent
        int savedTarget;  // -1: absent
        const char* shown;
    };
    const Case cases[] = {
        {"nothing saved", -1, -1, "0/5"},
        {"a count", 3, -1, "3/5"},
        {"a raised target", 12, 15, "12/15"},
        {"a negative count counts from 0", -4, -1, "0/5"},
        {"a target below 1 falls back to the base", 2, 0, "2/5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases must not inherit keys: the target 15 of the third case would turn the fourth
        // result from 0/5 into 0/15.
        store.DeleteAll();
        if (c.savedCount != -1) store.SetInt("ManageClients_current", c.savedCount);
        if (c.savedTarget != -1) store.SetInt("ManageClients_target", c.savedTarget);
        Launch();
        Window().ShowWindow();
        EXPECT_EQ(Panel("Serve customers").currentProgress->text, c.shown);
    }
}

TEST_F(Quests, ABuyBuildingQuestStaysAtItsSavedCountAndCanBeClaimed) {
    // No notification raises this count, so the quest can only be reached through a saved value.
    store.SetInt("BuyBuilding_current", 2);
    Launch();
    // Feeds the other two quests to show that their notifications leave 2/2 as it was.
    Serve(3);
    Bring(3);
    Window().ShowWindow();
    QuestButtonPanel& buy = Panel("Buy buildings");
    EXPECT_EQ(buy.currentProgress->text, "2/2");
    buy.getRewardButton->Click();
    // The completed mark shows that this is a one-time quest, like the ingredients one.
    EXPECT_EQ(store.GetInt("BuyBuilding_completed"), 1);
}

TEST_F(Quests, ADestroyedWindowLeavesNoListenerBehind) {
    Launch();
    // The three notifications are static and outlive the scene. A listener that was not removed
    // would still be called by the next Raise, after its quest is gone.
    engine.NewScene("empty");
    engine.Frame();
    EXPECT_FALSE(Client::manageClientAction.hasListeners());
    EXPECT_FALSE(IngredientBox::ingredientPutAction.hasListeners());
    EXPECT_FALSE(Quest::questCompleteAction.hasListeners());
}

}  // namespace

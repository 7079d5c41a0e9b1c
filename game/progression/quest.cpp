/*
 * Counts a quest's progress from game notifications and pays its reward. Init finds the panel,
 * restores the saved count and target, and subscribes to the notification that fits the quest's
 * type. Each raise reaches IncrementQuestProgress, where the panel does the counting and the
 * result is saved. The callback given to the panel runs RewardMoney and then OptionalReload, with
 * rewardPaid_ telling the second that the first went through. A reusable quest then gets its next
 * target, while any other is removed and marked as completed.
 */
#include "game/progression/quest.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/button.hpp"
#include "game/core/tweens.hpp"
#include "game/customers/car_client.hpp"
#include "game/customers/client.hpp"
#include "game/economy/wallet.hpp"
#include "game/minigames/pizza_cut.hpp"
#include "game/progression/quest_button_panel.hpp"
#include "game/progression/quest_system.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/drive_thru.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/pasta_hall.hpp"
#include "game/workers/worker.hpp"
#include "game/workers/worker_manager.hpp"

namespace cafe {

using namespace engine;

namespace {
// Keeps the quest alive past the call that removes it: OptionalReload still reads the quest type
// after Destroy to build the completed key.
constexpr float kRemoveDelay = 0.1f;
}  // namespace

// Shared by all quests, so a listener hears of a completion but not from which quest.
Notification Quest::questCompleteAction;

// The subscription is left out of the copy: with the same listener id, destroying the copy would
// unsubscribe the source. A copy starts listening when its own Init runs.
Quest::Quest(const Quest& other)
    : Behaviour(other),
      panel(other.panel),
      questSystem(other.questSystem),
      questStruct(other.questStruct) {}

// These names go into the saved keys, so changing one cuts players off from the progress saved
// under the old name.
const char* Quest::TypeName(QuestType type) {
    switch (type) {
        case QuestType::BringIngredients:
            return "BringIngredients";
        case QuestType::SlicePizza:
            return "SlicePizza";
        case QuestType::ManageClients:
            return "ManageClients";
        case QuestType::HireWorkerCount:
            return "HireWorkerCount";
        case QuestType::LevelUpWorker:
            return "LevelUpWorker";
        case QuestType::SpeedUpWorker:
            return "SpeedUpWorker";
        case QuestType::BuyBuilding:
            return "BuyBuilding";
        case QuestType::ManageCarClients:
            return "ManageCarClients";
        case QuestType::MaxLevelWorker:
            return "MaxLevelWorker";
        case QuestType::UnlockDriveThru:
            return "UnlockDriveThru";
        case QuestType::UnlockSecondHall:
            return "UnlockSecondHall";
    }
    // Reached only by a value that has no case above.
    return "BringIngredients";
}

// The notifications are static members of the classes that raise them, so the pointer stays valid
// whatever objects the scene holds. With null, Init subscribes to nothing.
Notification* Quest::NotificationFor(QuestType type) {
    switch (type) {
        case QuestType::BringIngredients:
            return &IngredientBox::ingredientPutAction;
        case QuestType::ManageClients:
            return &Client::manageClientAction;
        case QuestType::SpeedUpWorker:
            return &Worker::speedUpWorkerAction;
        case QuestType::ManageCarClients:
            return &CarClient::manageCarClientAction;
        case QuestType::UnlockDriveThru:
            return &DriveThru::driveThruBoughtAction;
        case QuestType::UnlockSecondHall:
            return &PastaHall::doorTo2HallAction;
        case QuestType::SlicePizza:
            return &PizzaCut::pizzaCutAction;
        case QuestType::HireWorkerCount:
            return &WorkerManager::hireWorkerAction;
        case QuestType::LevelUpWorker:
            return &WorkerManager::upgradeWorkerAction;
        case QuestType::MaxLevelWorker:
            return &WorkerManager::maxUpgradeWorkerAction;
        // BuyBuilding is fed by nothing.
        default:
            return nullptr;
    }
}

// The three keys depend on the quest's type alone, not on its name: quests of the same type read
// and write the same saved values.
std::string Quest::CurrentKey() const {
    return SavedKeys::QuestCurrent(TypeName(questStruct.questType));
}
std::string Quest::TargetKey() const {
    return SavedKeys::QuestTarget(TypeName(questStruct.questType));
}
std::string Quest::CompletedKey() const {
    return SavedKeys::QuestCompleted(TypeName(questStruct.questType));
}

// A target of 0 would be reached before anything was counted, so 0 or -3 becomes 1.
int Quest::BaseTarget() const { return std::max(1, questStruct.questTargetValue); }

// ---- start -------------------------------------------------------------------------------

void Quest::Init(QuestSystem& QS) {
    questSystem = &QS;
    panel = GetComponent<QuestButtonPanel>();
    if (!panel) {
        // Still counts and pays; it only has nothing to draw on.
        Log::Info("Quest '{}': its panel has no QuestButtonPanel; one is added",
                  questStruct.questName);
        panel = &gameObject().AddComponent<QuestButtonPanel>();
    }
    if (questStruct.questTargetValue < 1)
        Log::Info("Quest '{}': target {} is below 1; it counts to 1 instead", questStruct.questName,
                  questStruct.questTargetValue);
    // The key's presence alone decides; its value is not read.
    if (Prefs::HasKey(CompletedKey())) {
        gameObject().SetActive(false);
        Destroy(gameObject(), kRemoveDelay);
    }

    int count = Prefs::HasKey(CurrentKey()) ? Prefs::GetInt(CurrentKey()) : 0;
    if (count < 0) {
        Log::Info("Quest '{}': saved count {} under '{}' is negative; counting from 0",
                  questStruct.questName, count, CurrentKey());
        count = 0;
    }
    // A saved target wins over the authored one, since a reusable quest saves a new target after
    // each reward. With 10 authored, a saved 15 gives 15, and a saved 0 leaves 10.
    int target = BaseTarget();
    if (Prefs::HasKey(TargetKey())) {
        const int saved = Prefs::GetInt(TargetKey());
        if (saved >= 1)
            target = saved;
        else
            Log::Info(
                "Quest '{}': saved target {} under '{}' is below 1; the base target {} "
                "stands",
                questStruct.questName, saved, TargetKey(), target);
    }

    Ref<Quest> self(this);
    // The order matters: OptionalReload does nothing until RewardMoney has set rewardPaid_. The
    // quest is tested again between the two in case paying the reward removed it.
    panel->InitQuestPanel(
        [self] {
            if (!self) return;
            self->RewardMoney();
            if (self) self->OptionalReload();
        },
        questStruct.questName, questStruct.questSprite, questStruct.questReward, target, count);

    // Drops the subscription of an earlier Init, or each event would count twice after a second
    // one.
    if (listenedTo_) listenedTo_->Unsubscribe(listenId_);
    listenedTo_ = NotificationFor(questStruct.questType);
    if (listenedTo_)
        listenId_ = listenedTo_->Subscribe([self] {
            if (self) self->IncrementQuestProgress();
        });
}

// The notifications outlive the quest, so its listener has to be taken off here. Clearing the
// pointer keeps a later call from unsubscribing again.
void Quest::OnDestroy() {
    if (listenedTo_) listenedTo_->Unsubscribe(listenId_);
    listenedTo_ = nullptr;
}

// ---- counting ----------------------------------------------------------------------------

void Quest::IncrementQuestProgress() {
    if (!panel) return;
    // The panel holds the running count and returns the new value. It is saved at every step, so a
    // restart resumes from the last event.
    const int count = panel->IncrementQuestProgress();
    Prefs::SetInt(CurrentKey(), count);
    // Analytics is told of a completion only when questCompleteAction has a listener, because this
    // test returns before the send.
    if (count < panel->targetProgressValue || !questCompleteAction.hasListeners()) return;
    // The result of the send decides whether the listeners are told.
    if (AnalyticsManager::SendQuestProgress(questStruct.questName, panel->targetProgressValue))
        questCompleteAction.Raise();
}

// ---- the reward --------------------------------------------------------------------------

void Quest::RewardMoney() {
    if (!panel || !panel->isQuestComplete()) {
        // The button only shows once the target is reached; a stray call pays nothing.
        Log::Info("Quest '{}': no reward before the target is reached", questStruct.questName);
        return;
    }
    if (Wallet::Instance)
        Wallet::Instance->ChangeCoin(questStruct.questReward);
    else
        Log::Info("Quest '{}': no Wallet to pay {} into", questStruct.questName,
                  questStruct.questReward);
    // Only the show of coins moving: the wallet has been credited by now, so a missing link here
    // costs the player nothing.
    if (Tweens::Instance && questSystem && questSystem->monyeyPan && panel->getRewardButton)
        Tweens::Instance->UIMoneyMove(*questSystem->monyeyPan, panel->getRewardButton->transform());
    // Set on every path that gets past the completion check, with or without a wallet or an
    // animation, so the quest moves on.
    rewardPaid_ = true;
}

void Quest::OptionalReload() {
    // Only a reward just paid reloads: a reload without one would raise the target for free
    // or remove a quest that was never claimed.
    if (!rewardPaid_ || !panel) return;
    // Cleared first, so one payment allows one reload.
    rewardPaid_ = false;
    if (questStruct.questReusable) {
        // The panel works out the next target from the base value. Saving it lets Init pick it up
        // at the next start.
        const int target = panel->ReInitQuestPanel(BaseTarget());
        Log::Info("Quest '{}': reward taken, next target {}", questStruct.questName, target);
        Prefs::SetInt(TargetKey(), target);
        return;
    }
    gameObject().SetActive(false);
    if (questSystem) {
        auto& list = questSystem->activeQuests;
        // The object lives on for kRemoveDelay, so it leaves the active list now. References that
        // are already empty are swept out in the same pass.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const Ref<Quest>& q) { return !q || q.get() == this; }),
                   list.end());
    }
    Destroy(gameObject(), kRemoveDelay);
    // Init looks for this key at the next start and removes the quest again.
    Prefs::SetInt(CompletedKey(), 1);
}

void Quest::UpdateQuest() {
    if (panel) panel->UpdateGraphics();
}

CAFE_REGISTER(Quest) {
    // The same names as in TypeName, here for reading authored data. A new type needs an entry in
    // both, and a case in NotificationFor if an event is to advance it.
    RegisterEnum<Quest::QuestType>("QuestType",
                                   {{"BringIngredients", Quest::QuestType::BringIngredients},
                                    {"SlicePizza", Quest::QuestType::SlicePizza},
                                    {"ManageClients", Quest::QuestType::ManageClients},
                                    {"HireWorkerCount", Quest::QuestType::HireWorkerCount},
                                    {"LevelUpWorker", Quest::QuestType::LevelUpWorker},
                                    {"SpeedUpWorker", Quest::QuestType::SpeedUpWorker},
                                    {"BuyBuilding", Quest::QuestType::BuyBuilding},
                                    {"ManageCarClients", Quest::QuestType::ManageCarClients},
                                    {"MaxLevelWorker", Quest::QuestType::MaxLevelWorker},
                                    {"UnlockDriveThru", Quest::QuestType::UnlockDriveThru},
                                    {"UnlockSecondHall", Quest::QuestType::UnlockSecondHall}});
    RegisterRecord<Quest::QuestStruct>("QuestStruct")
        .Field("questName", &Quest::QuestStruct::questName)
        .Field("questSprite", &Quest::QuestStruct::questSprite)
        .Field("questType", &Quest::QuestStruct::questType)
        .Field("questReusable", &Quest::QuestStruct::questReusable)
        .Field("questTargetValue", &Quest::QuestStruct::questTargetValue)
        .Field("action", &Quest::QuestStruct::action)
        .Field("questReward", &Quest::QuestStruct::questReward);
    type.Base<Behaviour>()
        .Field("panel", &Quest::panel)
        .Field("questSystem", &Quest::questSystem)
        .Field("questStruct", &Quest::questStruct)
        .Method("IncrementQuestProgress", &Quest::IncrementQuestProgress)
        .Method("RewardMoney", &Quest::RewardMoney)
        .Method("OptionalReload", &Quest::OptionalReload)
        .Method("UpdateQuest", &Quest::UpdateQuest);
}

}  // namespace cafe

#pragma once
// Quest: one standing goal in the quest window ("serve 5 customers"), on a copy of the quest
// panel template. It counts one global notification, saves its count under its quest type's
// name, and offers its reward on the panel's button once the count reaches the target. A
// reusable quest then raises its target by its base target and counts on; a one-time quest
// is removed for good. The first completion of each target raises `questCompleteAction`.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace cafe {

class QuestButtonPanel;
class QuestSystem;

class Quest : public engine::Behaviour {
  public:
    // One authored quest of the quest window's list.
    struct QuestStruct {
        // Which notification a quest counts; the value's name also names its saved keys, so
        // the names keep their exact text.
        enum class QuestType {
            BringIngredients = 0,
            SlicePizza = 1,
            ManageClients = 2,
            HireWorkerCount = 3,
            LevelUpWorker = 4,
            SpeedUpWorker = 5,
            BuyBuilding = 6,
            ManageCarClients = 7,
            MaxLevelWorker = 8,
            UnlockDriveThru = 9,
            UnlockSecondHall = 10,
        };

        std::string questName;    // title on the panel; also the quest's analytics name
        std::string questSprite;  // picture on the panel
        QuestType questType = QuestType::BringIngredients;
        bool questReusable = false;  // true: after the reward the target grows by the base
        int questTargetValue = 1;    // the first target, and the step a reusable one grows by
        engine::EventList action;    // authored callback slot; the quest itself never calls it
        int questReward = 0;         // money paid by the reward button
    };
    using QuestType = QuestStruct::QuestType;

    // Raised the first time a quest reaches a target (once per name and target per device).
    static engine::Notification questCompleteAction;

    engine::Ref<QuestButtonPanel> panel;   // on the same object
    engine::Ref<QuestSystem> questSystem;  // the window that built it
    QuestStruct questStruct;               // its copy of the authored record

    Quest() = default;
    explicit Quest(const QuestStruct& record) : questStruct(record) {}
    // A copy listens to nothing until its own Init.
    Quest(const Quest& other);
    Quest& operator=(const Quest&) = delete;

    // Loads the count and target (from the saved keys, else 0 and the base target), sets up
    // the panel and subscribes to the quest type's notification. A quest whose "_completed"
    // key exists hides itself and is destroyed after 0.1 s.
    void Init(QuestSystem& QS);
    // The notification handler: one more step, saved; at the target the completion is
    // reported, and the first report raises `questCompleteAction`.
    void IncrementQuestProgress();
    // The reward button: pays `questReward` through the wallet and flies money to the counter.
    void RewardMoney();
    // After the reward: a reusable quest's target grows by its base target (saved); a
    // one-time quest is removed and saved as completed.
    void OptionalReload();
    // Redraws the panel.
    void UpdateQuest();
    // Stops listening.
    void OnDestroy() override;

    // The name of a quest type exactly as saved keys use it ("ManageClients").
    static const char* TypeName(QuestType type);
    // The notification a quest type counts, or null where no notification feeds it
    // (BuyBuilding) or the class that raises it is not in the game yet.
    static engine::Notification* NotificationFor(QuestType type);

    // Saved keys of this quest's type.
    std::string CurrentKey() const;
    std::string TargetKey() const;
    std::string CompletedKey() const;

  private:
    // The step a reusable quest's target grows by: never below 1, so a target of 0 authored
    // by mistake cannot pay out again and again without a single step.
    int BaseTarget() const;
    engine::Notification* listenedTo_ = nullptr;
    bool rewardPaid_ = false;  // RewardMoney paid; OptionalReload comes next
    engine::Notification::Id listenId_ = 0;
};

}  // namespace cafe

/*
 * Turns the authored quest records into live panels once, then serves as a window that is switched
 * on and off. InitQuests copies the template for each record still open, lets each Quest load
 * itself, subscribes to completions and hides the window. From then on the enable and disable
 * callbacks do the work: enabling redraws the panels and disabling settles the badge. Completions
 * arrive through a notification shared by all quests, so they are handled while the window is
 * hidden too.
 */
#include "game/progression/quest_system.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/uirect.hpp"
#include "game/progression/quest_button_panel.hpp"
#include "game/progression/quest_complete_sign.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr float kRemoveDelay = 0.1f;
constexpr float kPanelSpacing = 20.0f;  // between two quest panels, in canvas units
}  // namespace

void QuestSystem::Start() {
    if (!init) InitQuests();
}

void QuestSystem::InitQuests() {
    if (init) return;
    // Set before any work, so a later call from Start or by name returns at once instead of
    // building the panels twice.
    init = true;
    Log::Line("initQuests");
    Transform* parent = questParent.get();
    if (!parent) {
        Log::Info("QuestSystem '{}': no questParent; no quest is built", gameObject().name);
    } else {
        // Whatever was laid out after the template goes; the template stays to be copied.
        for (int i = parent->childCount() - 1; i >= 1; --i) {
            // Destruction is delayed, so the leftover is hidden at once to keep it off the screen
            // until then.
            GameObject& leftover = parent->child(i)->gameObject();
            leftover.SetActive(false);
            Destroy(leftover, kRemoveDelay);
        }
        GameObject* panelTemplate =
            parent->childCount() > 0 ? &parent->child(0)->gameObject() : nullptr;
        if (!panelTemplate)
            Log::Info("QuestSystem '{}': questParent has no panel template", gameObject().name);
        const UIRect* rect = panelTemplate ? UIRect::Of(*panelTemplate) : nullptr;
        // A template 100 units high gives a step of 120, so the third panel built lies 240 below
        // the template's place.
        const float step = (rect ? rect->size.y : 0.0f) + kPanelSpacing;
        for (const Quest::QuestStruct& record : quests) {
            if (!panelTemplate) break;
            // The key comes from the quest type, not from the quest's name, so one-time records of
            // the same type share one completed mark.
            const std::string completed =
                SavedKeys::QuestCompleted(Quest::TypeName(record.questType));
            // A skipped record is not added to `activeQuests`, whose size sets the next position,
            // so it leaves no gap in the column.
            if (!record.questReusable && Prefs::GetInt(completed) == 1) continue;
            GameObject& entry = Instantiate(*panelTemplate, parent);
            entry.name = record.questName;
            // One panel under the other, from where the template lies.
            entry.transform().set_localPosition(
                panelTemplate->transform().localPosition() -
                Vector3{0, static_cast<float>(activeQuests.size()) * step, 0});
            entry.SetActive(true);
            Quest& quest = entry.AddComponent<Quest>(record);
            // Init comes after the component holds its copy of the record, and before the quest
            // joins the list that the redraw and the badge check walk.
            quest.Init(*this);
            activeQuests.emplace_back(&quest);
        }
        if (panelTemplate) {
            // The template can go only now, since each entry was copied from it and placed by its
            // position.
            panelTemplate->SetActive(false);
            Destroy(*panelTemplate, kRemoveDelay);
        }
    }
    // An id of 0 means not subscribed. The notification is static and can outlive this window,
    // hence the Ref in the handler and the Unsubscribe in OnDestroy.
    if (!signListener_) {
        Ref<QuestSystem> self(this);
        signListener_ = Quest::questCompleteAction.Subscribe([self] {
            if (self) self->ActivateSign();
        });
    }
    if (auto* group = GetComponent<CanvasGroup>()) group->alpha = 1;
    // Switching the window off runs OnDisable, which sets the badge from the counts just loaded,
    // so a reward left over from an earlier session is announced at the start.
    gameObject().SetActive(false);
}

void QuestSystem::OnEnable() {
    // One-time quests are destroyed once claimed while their entries stay in the list, so each Ref
    // is tested first.
    for (auto& quest : activeQuests)
        if (quest) quest->UpdateQuest();
}

void QuestSystem::OnDisable() {
    // The badge is set in both directions: closing the window with no reward waiting also clears a
    // badge that the sign switched on.
    const bool waiting = AnyRewardWaiting();
    if (questCompleteIndicator) questCompleteIndicator->SetActive(waiting);
    Log::Info("quest reward waiting: {}", waiting ? "True" : "False");
}

void QuestSystem::OnDestroy() {
    if (signListener_) Quest::questCompleteAction.Unsubscribe(signListener_);
    signListener_ = 0;
}

bool QuestSystem::AnyRewardWaiting() const {
    for (auto& quest : activeQuests)
        if (quest && quest->panel && quest->panel->isQuestComplete()) return true;
    return false;
}

void QuestSystem::ActivateSign() {
    // Two cases fall through to the lines below: no sign exists in the scene, or Show returns
    // false because its host is inactive.
    if (QuestCompleteSign* sign = QuestCompleteSign::Instance)
        if (sign->Show(questCompleteText, questCompleteIndicator)) return;
    // No sign host in the scene: the window, if open, runs the sign itself; otherwise the sign
    // and the badge show and stay until the window is next closed.
    Log::Info("QuestSystem '{}': no active QuestCompleteSign to run the complete sign",
              gameObject().name);
    if (questCompleteText) questCompleteText->SetActive(true);
    if (questCompleteIndicator) questCompleteIndicator->SetActive(true);
}

// Only the object is switched here; the redraw and the badge follow from OnEnable and OnDisable.
void QuestSystem::ShowWindow() { gameObject().SetActive(true); }

void QuestSystem::HideWindow() { gameObject().SetActive(false); }

CAFE_REGISTER(QuestSystem) {
    type.Base<Behaviour>()
        .Field("init", &QuestSystem::init)
        .Field("quests", &QuestSystem::quests)
        .Field("activeQuests", &QuestSystem::activeQuests)
        .Field("questParent", &QuestSystem::questParent)
        .Field("monyeyPan", &QuestSystem::monyeyPan)
        .Field("questCompleteIndicator", &QuestSystem::questCompleteIndicator)
        .Field("questCompleteText", &QuestSystem::questCompleteText)
        .Method("InitQuests", &QuestSystem::InitQuests)
        .Method("ActivateSign", &QuestSystem::ActivateSign)
        .Method("ShowWindow", &QuestSystem::ShowWindow)
        .Method("HideWindow", &QuestSystem::HideWindow)
        .Method("AnyRewardWaiting", &QuestSystem::AnyRewardWaiting);
}

}  // namespace cafe

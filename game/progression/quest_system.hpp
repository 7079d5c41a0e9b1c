#pragma once
// QuestSystem: the quest window. At start it builds one panel per authored quest from the
// panel template (child 0 of `questParent`), leaving out one-time quests already claimed, and
// hides itself. Opening the window redraws every panel; closing it shows the badge while any
// quest has a reward waiting. The first completion of a target shows the complete sign.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/progression/quest.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace cafe {

class QuestSystem : public engine::Behaviour {
  public:
    bool init = false;  // the quests are built
    std::vector<Quest::QuestStruct> quests;
    std::vector<engine::Ref<Quest>> activeQuests;
    engine::Ref<engine::Transform> questParent;  // the panel container; child 0 is the template
    engine::Ref<engine::Transform> monyeyPan;    // the money counter the reward flies to
    engine::Ref<engine::GameObject> questCompleteIndicator;  // badge: a reward is waiting
    engine::Ref<engine::GameObject> questCompleteText;       // "quest complete!"

    void Start() override;
    // The window is shown: every panel is redrawn.
    void OnEnable() override;
    // The window is hidden: the badge shows whether a reward is waiting.
    void OnDisable() override;
    void OnDestroy() override;

    // Builds the panels (once).
    void InitQuests();
    // Subscriber of Quest::questCompleteAction: shows the complete sign, on the sign's own
    // always-active host (QuestCompleteSign) since the window is usually hidden.
    void ActivateSign();
    // For the window's buttons.
    void ShowWindow();
    void HideWindow();
    // Whether any quest still in the window has its reward waiting.
    bool AnyRewardWaiting() const;

  private:
    engine::Notification::Id signListener_ = 0;
};

}  // namespace cafe

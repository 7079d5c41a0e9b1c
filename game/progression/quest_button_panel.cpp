/*
 * Fills one quest panel and keeps its widgets in step with two integers, the count and the target,
 * from which the label, the bar and the choice of button are derived. InitQuestPanel binds the
 * button, stores both numbers and draws. After that, IncrementQuestProgress changes only the
 * number, so its caller must follow with UpdateGraphics to make the step visible, while
 * ReInitQuestPanel redraws by itself. Widgets that are not assigned are skipped.
 */
#include "game/progression/quest_button_panel.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace cafe {

using namespace engine;

void QuestButtonPanel::InitQuestPanel(std::function<void()> action, const std::string& name,
                                      const std::string& image, int reward, int valueToComplete,
                                      int currentValue) {
    if (Button* button = getRewardButton.get()) {
        // The handlers the game added before; the authored clicks of the panel stay.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(std::move(action));
        // The click holds a Ref instead of a bare `this`, so a click that outlives the panel finds
        // it empty and does nothing.
        Ref<QuestButtonPanel> self(this);
        button->onClick.AddListener([self] {
            if (self) self->ShowFX();
        });
    } else {
        Log::Info("QuestButtonPanel '{}': no getRewardButton; its reward cannot be taken",
                  gameObject().name);
    }
    if (questName) questName->text = name;
    if (questImage) questImage->sprite = image;
    for (auto& label : questReward)
        if (label) label->text = std::to_string(reward);
    // Both numbers must be stored before the redraw, which reads them from the fields.
    currentProgressValue = currentValue;
    targetProgressValue = valueToComplete;
    SetQuestProgress();
    UpdateGraphics();
}

void QuestButtonPanel::SetQuestProgress() {
    if (currentProgress)
        currentProgress->text =
            std::to_string(currentProgressValue) + "/" + std::to_string(targetProgressValue);
}

void QuestButtonPanel::UpdateGraphics() {
    // The casts keep the fraction: 3 of 5 fills 0.6, where integer division would give 0. The
    // count has no upper bound, so 7 of 5 passes 1.4 on. A target of 0 or less gives a full bar
    // instead of a division by zero.
    if (progressBar)
        progressBar->fillAmount =
            targetProgressValue > 0
                ? static_cast<float>(currentProgressValue) / static_cast<float>(targetProgressValue)
                : 1.0f;
    SetQuestProgress();
    // Both buttons follow one flag, so exactly one of them is switched on when both are assigned.
    const bool complete = isQuestComplete();
    if (unableButton) unableButton->gameObject().SetActive(!complete);
    if (getRewardButton) getRewardButton->gameObject().SetActive(complete);
}

int QuestButtonPanel::IncrementQuestProgress() { return ++currentProgressValue; }

// The count is kept, not reset: 5/5 raised by 5 becomes 5/10, with a half-full bar and the reward
// button hidden. Surplus steps carry over, so 12/5 becomes 12/10 and the reward button stays.
int QuestButtonPanel::ReInitQuestPanel(int valueToComplete) {
    targetProgressValue += valueToComplete;
    UpdateGraphics();
    return targetProgressValue;
}

void QuestButtonPanel::ShowFX() {
    if (auto* fx = gameObject().GetComponentInChildren<ParticleEffect>(true))
        fx->Play();
    else
        Log::Info("QuestButtonPanel '{}': no particle effect among its children",
                  gameObject().name);
}

CAFE_REGISTER(QuestButtonPanel) {
    type.Base<Behaviour>()
        .Field("questName", &QuestButtonPanel::questName)
        .Field("questImage", &QuestButtonPanel::questImage)
        .Field("progressBar", &QuestButtonPanel::progressBar)
        .Field("currentProgress", &QuestButtonPanel::currentProgress)
        .Field("questReward", &QuestButtonPanel::questReward)
        .Field("getRewardButton", &QuestButtonPanel::getRewardButton)
        .Field("unableButton", &QuestButtonPanel::unableButton)
        .Field("targetProgressValue", &QuestButtonPanel::targetProgressValue)
        .Field("currentProgressValue", &QuestButtonPanel::currentProgressValue)
        .Method("UpdateGraphics", &QuestButtonPanel::UpdateGraphics)
        .Method("SetQuestProgress", &QuestButtonPanel::SetQuestProgress)
        .Method("IncrementQuestProgress", &QuestButtonPanel::IncrementQuestProgress)
        .Method("ReInitQuestPanel", &QuestButtonPanel::ReInitQuestPanel)
        .Method("isQuestComplete", &QuestButtonPanel::isQuestComplete)
        .Method("ShowFX", &QuestButtonPanel::ShowFX);
}

}  // namespace cafe

#pragma once
// QuestButtonPanel: one entry of the quest window. It holds the quest's count and target and
// draws them: the title and picture, the reward on every reward label, "count/target" with a
// progress bar, and the reward button in place of the disabled one once the count reaches the
// target.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace cafe {

class QuestButtonPanel : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> questName;
    engine::Ref<engine::Image> questImage;
    engine::Ref<engine::Image> progressBar;  // its fill shows count / target
    engine::Ref<engine::Text> currentProgress;
    std::vector<engine::Ref<engine::Text>> questReward;  // all show the reward
    engine::Ref<engine::Button> getRewardButton;
    engine::Ref<engine::Button> unableButton;  // shown instead while the quest is unfinished
    int targetProgressValue = 0;
    int currentProgressValue = 0;

    // Rebinds the reward button to `action` then ShowFX (the authored clicks stay), writes
    // the name, picture and reward, stores the count and target and redraws.
    void InitQuestPanel(std::function<void()> action, const std::string& name,
                        const std::string& image, int reward, int valueToComplete,
                        int currentValue);
    // The bar, "count/target" and which of the two buttons shows.
    void UpdateGraphics();
    // Writes "count/target".
    void SetQuestProgress();
    // One more step (no upper bound); returns the new count.
    int IncrementQuestProgress();
    // Raises the target by `valueToComplete`, redraws and returns the new target.
    int ReInitQuestPanel(int valueToComplete);
    bool isQuestComplete() const { return currentProgressValue >= targetProgressValue; }
    // Plays the particle effect found among the panel's children.
    void ShowFX();
};

}  // namespace cafe

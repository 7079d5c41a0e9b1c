#pragma once
// WorkerButtonPanel: one worker's row in the hiring panel. At level 0 it offers the worker
// for its price (buy button), then each next level (upgrade button), and at the last level
// it shows its max-level sign. A step granted for a rewarded video shows the advert button
// alone. Prices are tinted by whether the wallet could pay them when the row was drawn.
#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Button;
class ParticleEffect;
class Text;
}  // namespace engine

namespace cafe {

class WorkerButtonPanel : public engine::Behaviour {
  public:
    // The placement the rows' rewarded videos report.
    static constexpr const char* kAdPlacement = "worker_upgrade";

    engine::Ref<engine::Text> buyCost;              // price on the buy button
    engine::Ref<engine::Button> buyButton;          // hires the worker
    engine::Ref<engine::Button> adButton;           // grants an advert-priced step
    engine::Ref<engine::Text> upgradeCost;          // price on the upgrade button
    engine::Ref<engine::Button> upgradeButton;      // buys the next level
    engine::Ref<engine::GameObject> maxLevelPanel;  // shown at the last level
    engine::Ref<engine::ParticleEffect> fx;         // played after a buy or upgrade press
    engine::Ref<engine::Text> levelShown;           // the current level
    std::function<void()> res;                      // the row's purchase action

    // Binds the row: the buy and upgrade buttons run `action` and then play `fx` (in place of
    // what the game bound before; their authored clicks stay), the advert button runs WatchAd.
    // `workerId` is not used: the action knows its worker.
    void InitButtonFunction(int workerId, std::function<void()> action);
    // Redraws the row for a next step priced `cost` (negative: granted for a rewarded video)
    // at `level`. `colors` holds the tint of an unaffordable price, then of an affordable one.
    void UpdateGraphics(const std::vector<engine::Color32>& colors, int cost, int level,
                        bool isMaxLevel);
    // Shows a rewarded video that pays the row's action.
    void WatchAd();
    void ShowFX();
};

}  // namespace cafe

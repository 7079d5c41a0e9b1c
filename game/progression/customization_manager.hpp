#pragma once
// CustomizationManager: the skin window. The player browses the skins of the character, wears
// one, and unlocks a locked one by watching its number of rewarded videos; the skin worn and
// each skin's videos still to watch are saved.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace cafe {

class CustomizationManager : public engine::Behaviour {
  public:
    struct adSkinStruct {
        std::string skinsName;  // shown in the window
        int skinsAdCost = 0;    // videos still to watch; 0 or less: unlocked
    };

    engine::Ref<engine::Transform> playerTransform;  // not read
    engine::Ref<engine::Transform> skinsParent;      // the previews, one child per skin
    engine::Ref<engine::Text> skinsName;
    engine::Ref<engine::GameObject> skinsAdButton;  // its child text: the videos still needed
    std::vector<adSkinStruct> skinStruct;
    engine::Ref<engine::Transform> playerSkinsParent;  // child 0 of the player, taken at start
    int uiSelectedSkin = 0;

    // The placement of skin `index`'s videos: "ad_rewarded_skin_" + index.
    static std::string Placement(int index);

    void Start() override;
    // Wears the skin shown in the window (locked or not: the window offers the button).
    void SetSkin();
    void UiSetSkin(int skinId);
    // The previous (-1) or next (+1) skin, round the ends.
    void UiSwap(int dir);
    void WatchAd();
    // The window's open and close buttons.
    void Open();
    void Close();
    // One video watched for the skin shown.
    void RewardForAd();

  private:
    void RewardForAd(int index);
    void ShowAdButton();
    int SkinCount() const;
};

}  // namespace cafe

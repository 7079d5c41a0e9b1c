/*
 * Lets the player browse skins, wear one and bring down the number of videos a skin still asks
 * for. uiSelectedSkin is the state the methods share: UiSetSkin moves it together with the
 * preview, and SetSkin puts it on the player and saves it. Start restores the saved counts and
 * skin and then hides the window until Open. WatchAd leads through the ad manager to RewardForAd,
 * which saves the lower count and refreshes the button.
 */
#include "game/progression/customization_manager.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/text.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/economy/money_flow.hpp"
#include "game/services/ad_manager.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

namespace {

// A child's place among its siblings is its skin index. An index past the last child switches them
// all off.
void ShowOnly(Transform* parent, int index) {
    if (!parent) return;
    const std::vector<Transform*> children = parent->children();
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->gameObject().SetActive(static_cast<int>(i) == index);
}

}  // namespace

std::string CustomizationManager::Placement(int index) {
    return "ad_rewarded_skin_" + std::to_string(index);
}

// The previews decide the count when they exist, the records otherwise. The two can differ in
// number, so code that indexes skinStruct checks its size separately.
int CustomizationManager::SkinCount() const {
    return skinsParent ? static_cast<int>(skinsParent->children().size())
                       : static_cast<int>(skinStruct.size());
}

void CustomizationManager::Start() {
    for (std::size_t i = 0; i < skinStruct.size(); ++i)
        skinStruct[i].skinsAdCost =
            Prefs::GetInt(SavedKeys::SkinAds(static_cast<int>(i)), skinStruct[i].skinsAdCost);
    // Has to come before SetSkin below, which switches the children of this parent.
    if (MoneyFlow::Instance && !MoneyFlow::Instance->transform().children().empty())
        playerSkinsParent = Ref<Transform>(MoneyFlow::Instance->transform().children()[0]);
    uiSelectedSkin = Prefs::GetInt(SavedKeys::SkinUsed, 0);
    if (uiSelectedSkin < 0 || uiSelectedSkin >= SkinCount()) {
        // A skin this window no longer has: the first one is worn instead.
        Log::Info("CustomizationManager: the saved skin {} is not one of the {} skins; wearing 0",
                  uiSelectedSkin, SkinCount());
        // Corrected before SetSkin, which writes it back: with 5 skins, a saved 7 is replaced by 0
        // in the prefs too.
        uiSelectedSkin = 0;
    }
    SetSkin();
    UiSetSkin(uiSelectedSkin);
    if (auto* group = GetComponent<CanvasGroup>()) group->alpha = 1;
    // Hidden last, once the saved skin is on the player and the window shows the same one.
    gameObject().SetActive(false);
}

void CustomizationManager::SetSkin() {
    ShowOnly(playerSkinsParent.get(), uiSelectedSkin);
    // Done after the switch, so the stack connects its animator while the new model is the active
    // one.
    if (MoneyFlow::Instance)
        if (auto* stack = MoneyFlow::Instance->GetComponentInChildren<PickUpObjects>(true))
            stack->ConnectAnimator();
    Prefs::SetInt(SavedKeys::SkinUsed, uiSelectedSkin);
}

// Changes the window only; the player's model and the saved skin wait for SetSkin. An index out of
// range leaves the current choice alone.
void CustomizationManager::UiSetSkin(int skinId) {
    if (skinId < 0 || skinId >= SkinCount()) return;
    ShowOnly(skinsParent.get(), skinId);
    if (skinsName && skinId < static_cast<int>(skinStruct.size()))
        skinsName->text = skinStruct[skinId].skinsName;
    // Set before ShowAdButton, which reads the cost of the selected skin.
    uiSelectedSkin = skinId;
    ShowAdButton();
}

void CustomizationManager::ShowAdButton() {
    if (!skinsAdButton) return;
    // A skin with a preview but no record counts as costing nothing, so it shows no button.
    const int cost = uiSelectedSkin < static_cast<int>(skinStruct.size())
                         ? skinStruct[uiSelectedSkin].skinsAdCost
                         : 0;
    skinsAdButton->SetActive(cost > 0);
    if (cost <= 0) return;
    if (auto* label = skinsAdButton->GetComponentInChildren<Text>(true))
        label->text = std::to_string(cost);
}

// With 5 skins, +1 from 4 goes to 0 and -1 from 0 goes to 4. A longer step past an end also lands
// on the opposite end, without carrying the remainder.
void CustomizationManager::UiSwap(int dir) {
    const int last = SkinCount() - 1;
    if (last < 0) return;
    int next = uiSelectedSkin + dir;
    if (next > last)
        next = 0;
    else if (next < 0)
        next = last;
    UiSetSkin(next);
}

void CustomizationManager::WatchAd() {
    // The reward goes to the skin the video was for.
    const int index = uiSelectedSkin;
    // The callback runs later, when the window may be gone; the reference lets it find that out.
    Ref<CustomizationManager> self(this);
    AdManager::ShowRewarded(
        [self, index] {
            if (self) self->RewardForAd(index);
        },
        Placement(index));
}

// Shows the skin last browsed, which need not be the one worn.
void CustomizationManager::Open() {
    gameObject().SetActive(true);
    UiSetSkin(uiSelectedSkin);
}

void CustomizationManager::Close() { gameObject().SetActive(false); }

void CustomizationManager::RewardForAd() { RewardForAd(uiSelectedSkin); }

// The index may no longer be the skin on show if the player browsed on during the video.
// ShowAdButton reads the selected skin, so the button still matches the window.
void CustomizationManager::RewardForAd(int index) {
    if (index < 0 || index >= static_cast<int>(skinStruct.size())) return;
    adSkinStruct& skin = skinStruct[index];
    --skin.skinsAdCost;
    Prefs::SetInt(SavedKeys::SkinAds(index), skin.skinsAdCost);
    ShowAdButton();
}

CAFE_REGISTER(CustomizationManager) {
    RegisterRecord<CustomizationManager::adSkinStruct>("adSkinStruct")
        .Field("skinsName", &CustomizationManager::adSkinStruct::skinsName)
        .Field("skinsAdCost", &CustomizationManager::adSkinStruct::skinsAdCost);
    // RewardForAd has two overloads; the cast registers the one without an argument.
    type.Base<Behaviour>()
        .Field("playerTransform", &CustomizationManager::playerTransform)
        .Field("skinsParent", &CustomizationManager::skinsParent)
        .Field("skinsName", &CustomizationManager::skinsName)
        .Field("skinsAdButton", &CustomizationManager::skinsAdButton)
        .Field("skinStruct", &CustomizationManager::skinStruct)
        .Field("playerSkinsParent", &CustomizationManager::playerSkinsParent)
        .Field("uiSelectedSkin", &CustomizationManager::uiSelectedSkin)
        .Method("SetSkin", &CustomizationManager::SetSkin)
        .Method("UiSetSkin", &CustomizationManager::UiSetSkin)
        .Method("UiSwap", &CustomizationManager::UiSwap)
        .Method("WatchAd", &CustomizationManager::WatchAd)
        .Method("Open", &CustomizationManager::Open)
        .Method("Close", &CustomizationManager::Close)
        .Method("RewardForAd",
                static_cast<void (CustomizationManager::*)()>(&CustomizationManager::RewardForAd));
}

}  // namespace cafe

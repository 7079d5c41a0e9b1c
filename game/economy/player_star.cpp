#include "game/economy/player_star.hpp"

#include <string>

#include "engine/core/registry.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/core/cues.hpp"
#include "game/core/tweens.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

PlayerStar* PlayerStar::Instance = nullptr;

namespace {
constexpr float kPunchSeconds = 1.0f;
constexpr float kPulseMod = 0.8f;
constexpr float kPulseSeconds = 1.0f;
constexpr float kStarTextAfter = 2.3f;
constexpr float kAnimHiddenAfter = 2.0f;
}  // namespace

void PlayerStar::Awake() {
    Instance = this;
    // The star's own label, not the one inside the (inactive) level-up animation.
    for (Transform* child : transform().children())
        if (auto* label = child->gameObject().GetComponentInChildren<Text>()) {
            text = label;
            break;
        }
    level = Prefs::GetInt(SavedKeys::PlayerLevel, 0);
    ShowLevel();
}

void PlayerStar::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void PlayerStar::IncrementLevel() {
    ++level;
    if (Prefs::GetInt(SavedKeys::PlayerLevel, 0) >= level) return;
    if (Tweens::Instance) {
        Tweens::Instance->Punch(transform(), kPunchSeconds);
        Tweens::Instance->Pulse(kPulseMod, transform(), kPulseSeconds);
    }
    Prefs::SetInt(SavedKeys::PlayerLevel, level);
    Cues::Raise(Cue::LevelUp);
    if (isActiveAndEnabled())
        StartRoutine(animPlay());
    else
        ShowLevel();  // a hidden star runs no routines: it shows the level when it comes back
}

void PlayerStar::OnDisable() {
    // A level-up cut short would leave the animation up and the star on the old level.
    if (anim) anim->SetActive(false);
    ShowLevel();
}

void PlayerStar::ShowLevel() {
    if (text) text->text = std::to_string(level);
}

Routine PlayerStar::animPlay() {
    const std::string shown = std::to_string(level);
    if (textAnim) textAnim->text = shown;
    if (anim) anim->SetActive(true);
    co_await Wait::Seconds(kStarTextAfter);
    ShowLevel();
    co_await Wait::Seconds(kAnimHiddenAfter);
    if (anim) anim->SetActive(false);
}

CAFE_REGISTER(PlayerStar) {
    type.Base<Behaviour>()
        .Field("anim", &PlayerStar::anim)
        .Field("text", &PlayerStar::text)
        .Field("textAnim", &PlayerStar::textAnim)
        .Field("level", &PlayerStar::level)
        .Method("IncrementLevel", &PlayerStar::IncrementLevel);
}

}  // namespace cafe

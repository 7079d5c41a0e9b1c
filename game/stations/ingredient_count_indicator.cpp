/*
 * Shows shelf counts on child panels picked by index and runs the empty-shelf alert on them.
 * Activate reveals a panel and hands over to SetParams, which starts or stops the alert by the
 * count and writes the text. Awake records the colour and scale of panel 0, and StopAlert writes
 * them back to whichever panel it is given, so they have to be read before an alert has altered
 * them.
 */
#include "game/stations/ingredient_count_indicator.hpp"

#include "engine/anim/legacy_animation.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/tween/tween_animation.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace cafe {

using namespace engine;

IngredientCountIndicator* IngredientCountIndicator::Instance = nullptr;

namespace {
Image* ImageOf(Transform& panel) { return panel.gameObject().GetComponentInChildren<Image>(true); }
Text* TextOf(Transform& panel) { return panel.gameObject().GetComponentInChildren<Text>(true); }
}  // namespace

// A missing panel 0, image or first child leaves the matching field at the value it already had.
void IngredientCountIndicator::Awake() {
    Instance = this;
    Transform* first = Panel(0);
    if (!first) return;
    if (Image* image = ImageOf(*first)) white = image->color;
    if (Transform* inner = first->child(0)) originScale = inner->localScale();
}

void IngredientCountIndicator::OnDestroy() {
    // Cleared only while it still points here, so an indicator that has since taken over Instance
    // stays registered.
    if (Instance == this) Instance = nullptr;
}

// Logs a missing panel, so callers simply return on null. PanelText and IsAlerting ask for the
// child directly and stay quiet.
Transform* IngredientCountIndicator::Panel(int id) const {
    Transform* panel = transform().child(id);
    if (!panel) Log::Info("IngredientCountIndicator: no panel {}", id);
    return panel;
}

void IngredientCountIndicator::Activate(int id, const std::string& text, int actual) {
    Transform* panel = Panel(id);
    if (!panel) return;
    // Shown before the alert starts: an alert clip does not play on a hidden panel.
    panel->gameObject().SetActive(true);
    SetParams(id, text, actual);
}

void IngredientCountIndicator::SetParams(int id, const std::string& text, int actual) {
    Transform* panel = Panel(id);
    if (!panel) return;
    // The count decides, not the text: 3 with "3/14" stops the alert, 0 with "0/14" starts it.
    if (actual != 0)
        StopAlert(id);
    else
        StartAlert(id);
    if (Text* label = TextOf(*panel)) label->text = text;
}

// The alert is whatever the panel authors: a clip, a tween animation, or both.
void IngredientCountIndicator::StartAlert(int id) {
    Transform* panel = Panel(id);
    if (!panel) return;
    GameObject& o = panel->gameObject();
    // A clip that is already playing is left alone, so repeated updates at 0 do not restart it.
    if (auto* clip = o.GetComponent<LegacyAnimation>(); clip && !clip->isPlaying()) clip->Play();
    for (TweenAnimation* tween : o.GetComponents<TweenAnimation>()) tween->Play();
}

void IngredientCountIndicator::StopAlert(int id) {
    Transform* panel = Panel(id);
    if (!panel) return;
    GameObject& o = panel->gameObject();
    // The animations stop before the scale and colour are restored; one still running could
    // overwrite them again.
    if (auto* clip = o.GetComponent<LegacyAnimation>()) clip->Stop();
    for (TweenAnimation* tween : o.GetComponents<TweenAnimation>()) tween->Stop();
    // The inner scale comes from panel 0, so the panels are expected to share it.
    if (Transform* inner = panel->child(0)) inner->set_localScale(originScale);
    panel->set_localScale(vec::one);
    if (Image* image = ImageOf(*panel)) image->color = white;
}

std::string IngredientCountIndicator::PanelText(int id) const {
    Transform* panel = transform().child(id);
    Text* label = panel ? TextOf(*panel) : nullptr;
    return label ? label->text : std::string();
}

bool IngredientCountIndicator::IsAlerting(int id) const {
    Transform* panel = transform().child(id);
    if (!panel) return false;
    GameObject& o = panel->gameObject();
    // A panel may have a clip, tweens or both, so one playing animation of either kind counts as
    // alerting.
    if (auto* clip = o.GetComponent<LegacyAnimation>(); clip && clip->isPlaying()) return true;
    for (TweenAnimation* tween : o.GetComponents<TweenAnimation>())
        if (tween->isPlaying()) return true;
    return false;
}

CAFE_REGISTER(IngredientCountIndicator) {
    type.Base<Behaviour>()
        .Field("white", &IngredientCountIndicator::white)
        .Field("red", &IngredientCountIndicator::red)
        .Field("originScale", &IngredientCountIndicator::originScale)
        .Method("StartAlert", &IngredientCountIndicator::StartAlert)
        .Method("StopAlert", &IngredientCountIndicator::StopAlert);
}

}  // namespace cafe

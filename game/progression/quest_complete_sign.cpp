/*
 * Shows a timed sign that may be started again while it is still up. Overlapping routines share
 * one counter, and the routine that brings it back to zero hides the text.
 */
#include "game/progression/quest_complete_sign.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"

namespace cafe {

using namespace engine;

QuestCompleteSign* QuestCompleteSign::Instance = nullptr;

void QuestCompleteSign::Awake() { Instance = this; }

void QuestCompleteSign::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void QuestCompleteSign::OnDisable() {
    // Signs cut short here never reach their own countdown, so the counter is cleared for them.
    if (showing_ > 0 && shown_) shown_->SetActive(false);
    showing_ = 0;
}

bool QuestCompleteSign::Show(Ref<GameObject> text, Ref<GameObject> badge) {
    if (!isActiveAndEnabled()) return false;
    StartRoutine(ShowComplete(std::move(text), std::move(badge)));
    return true;
}

Routine QuestCompleteSign::ShowComplete(Ref<GameObject> text, Ref<GameObject> badge) {
    if (text) text->SetActive(true);
    if (badge) badge->SetActive(true);
    shown_ = text;
    // With signs started at 0 s and 1 s the counter reaches 2; the first leaves 1 at 1.9 s, and
    // the second hides the text at 2.9 s.
    ++showing_;
    co_await Wait::Seconds(1.2f);
    co_await Wait::Seconds(0.7f);
    // A second completion within the 1.9 s keeps the sign up for its own full time.
    if (--showing_ > 0) co_return;
    if (text) text->SetActive(false);
}

CAFE_REGISTER(QuestCompleteSign) { type.Base<Behaviour>(); }

}  // namespace cafe

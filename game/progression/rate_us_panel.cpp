/*
 * Counts running time down in steps and then offers the rating prompt through a chain of routines:
 * Waiter hands over to Show, which hands over to RequestReviewInfoInstance. The prompt is a child
 * object, so it can be hidden while this object stays active to run the routines. The remaining
 * time is saved on pause changes and on a decline, and read back in Start.
 */
#include "game/progression/rate_us_panel.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/services/services.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

// The first child is taken as the prompt; without children there is none, and the callers skip it.
GameObject* RateUsPanel::Prompt() const {
    const auto& children = transform().children();
    return children.empty() ? nullptr : &children[0]->gameObject();
}

void RateUsPanel::Start() {
    // The review client is the platform's, kept by the services (Services::Review).
    N = Prefs::GetInt(SavedKeys::RateSeconds, 0);
    StartRoutine(Waiter());
}

Routine RateUsPanel::Waiter() {
    // The test comes before the wait, so a saved 0 goes straight on. A value that is no multiple
    // of 5 runs past zero: 12 goes to 7, 2 and -3, ending after 15 s.
    while (N > 0) {
        co_await Wait::Seconds(static_cast<float>(kStep));
        N -= kStep;
    }
    StartRoutine(Show());
}

// Saves on pausing and on resuming alike, as the argument is ignored. Up to one unfinished step is
// not in the saved value.
void RateUsPanel::OnApplicationPause(bool) { Prefs::SetInt(SavedKeys::RateSeconds, N); }

Routine RateUsPanel::Show() {
    co_await Wait::Seconds(static_cast<float>(kStep));
    // Read after the wait, so a mark set during those last seconds still counts. After a decline
    // the new countdown also ends here, without a prompt.
    if (Prefs::HasKey(SavedKeys::GameRated)) co_return;
    StartRoutine(RequestReviewInfoInstance());
    Log::Line("Requesting review info instance...");
}

Routine RateUsPanel::RequestReviewInfoInstance() {
    auto request = Services::Review().RequestReviewInfo();
    // Checks once per frame, leaving the game running while the service answers.
    for (;;) {
        if (request->done) break;
        co_await Wait::NextFrame();
    }
    if (request->error != ReviewError::None) {
        Log::Warning(ReviewErrorName(request->error));
        co_return;
    }
    reviewInfoInstance = request->info;
    // The prompt appears only with review information in hand, which ProcessReviewRequest needs to
    // launch the flow.
    if (!reviewInfoInstance) co_return;
    if (GameObject* prompt = Prompt()) prompt->SetActive(true);
    Log::Line("RateUsPanel: review info received, the prompt is shown");
}

void RateUsPanel::OnClickRateUs() { StartRoutine(Click()); }

Routine RateUsPanel::Click() {
    // Has no wait inside, so the launch call is made before the object is hidden.
    ProcessReviewRequest();
    // Hiding the object ends this routine: the flow's outcome is not waited for.
    gameObject().SetActive(false);
    co_return;
}

void RateUsPanel::ProcessReviewRequest() {
    Log::Line("ACCEPTED review request received. Processing...");
    if (!reviewInfoInstance) return;
    AnalyticsManager::SendGlobalProgress(SavedKeys::GameRated);
    Log::Line("Review flow launched.");
    Log::Line("RateUsPanel: 1 launching the review flow");
    Services::Review().LaunchReviewFlow(*reviewInfoInstance);
    Log::Line("RateUsPanel: 2 the review flow is the platform's now");
}

void RateUsPanel::OnClickNope() {
    N = Nmax;
    // Saved at once, so the full countdown holds even if no pause follows.
    Prefs::SetInt(SavedKeys::RateSeconds, Nmax);
    StartRoutine(Waiter());
    Prefs::SetInt(SavedKeys::GameRated, 1);
    if (GameObject* prompt = Prompt()) prompt->SetActive(false);
}

CAFE_REGISTER(RateUsPanel) {
    type.Base<Behaviour>()
        .Field("N", &RateUsPanel::N)
        .Field("Nmax", &RateUsPanel::Nmax)
        .Property<bool>("reviewInfoReceived",
                        [](RateUsPanel& p) { return p.reviewInfoInstance.has_value(); })
        .Method("OnClickRateUs", &RateUsPanel::OnClickRateUs)
        .Method("OnClickNope", &RateUsPanel::OnClickNope);
}

}  // namespace cafe

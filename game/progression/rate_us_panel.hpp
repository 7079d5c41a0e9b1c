#pragma once
// RateUsPanel: the rating prompt. Once a countdown of running play time is over it asks the
// device's review service for review information and, with it, shows the prompt; "rate"
// launches the review flow, "nope" puts the countdown back to Nmax. Either way the game counts
// as rated ("game_rated") and never asks again.
#include <memory>
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/services/review.hpp"

namespace cafe {

class RateUsPanel : public engine::Behaviour {
  public:
    int N = 0;          // seconds of running play left before the prompt ("N_rate")
    int Nmax = 259200;  // the countdown after a decline: 72 hours
    std::optional<engine::ReviewInfo> reviewInfoInstance;
    // Seconds between two steps of the countdown.
    static constexpr int kStep = 5;

    void Start() override;
    void OnApplicationPause(bool paused) override;

    void OnClickRateUs();
    void OnClickNope();
    engine::Routine Waiter();
    engine::Routine Show();
    engine::Routine Click();
    engine::Routine RequestReviewInfoInstance();
    void ProcessReviewRequest();

  private:
    engine::GameObject* Prompt() const;
};

}  // namespace cafe

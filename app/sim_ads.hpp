#pragma once
// The adverts of a `cafe sim` run: how the local ad mediation answers every rewarded video
// (`--ads watch|close|fail|none`), and what came of them: videos shown and rewarded, boosters
// and bonuses they paid, and the named analytics events sent, counted by name.
#include <string>

#include "app/sim_figures.hpp"

namespace engine {
class AdService;
}

namespace cafe::app {

// The problem with an `--ads` text in one line, "" when it names an answer (or is empty).
std::string AdsOptionProblem(const std::string& text);
// Tells the local mediation how to answer every show from now on ("watch" when `text` is
// empty). The problem in one line, or "" when it was told: a text that is no answer, or an
// answer given while the services name another mediation than the local one (which cannot be
// told).
std::string ApplyAdsOption(const std::string& text);

// Counts the rewarded videos from the mediation's own reports, so it holds for any client: a
// video is shown when it opens, or when its show fails without opening; it is rewarded when
// the mediation pays it. Boosters are those the scene's BoosterControllers switched on, bonuses
// those taken since Begin; the analytics are the second client's named events (only the local
// client keeps what it sent).
class AdFigures final : public SimObserver {
  public:
    AdFigures() = default;
    ~AdFigures() override;
    AdFigures(const AdFigures&) = delete;
    AdFigures& operator=(const AdFigures&) = delete;

    void Begin(engine::Engine& engine) override;
    void Fill(engine::Engine& engine, SimFigures& figures) override;

  private:
    void Unsubscribe();
    // The client subscribed to (it may be replaced meanwhile, taking the subscriptions along).
    engine::AdService* client_ = nullptr;
    int openedId_ = 0, failedId_ = 0, rewardedId_ = 0, closedId_ = 0;
    bool open_ = false;  // a video opened and has not ended yet
    long long shown_ = 0;
    long long rewarded_ = 0;
    long long bonusesAtBegin_ = 0;
};

}  // namespace cafe::app

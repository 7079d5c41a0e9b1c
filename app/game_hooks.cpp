// Connects the game's own pieces to the commands: the saved-key catalogue names the owners
// that `cafe keys` shows, and tells `cafe sim` which writes were purchases and quest rewards,
// how many customers paid and how far the tutorial got.
#include <variant>

#include "app/keys.hpp"
#include "app/sim_figures.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene.hpp"
#include "engine/store/prefs.hpp"
#include "game/customers/client.hpp"
#include "game/progression/tutorial.hpp"
#include "game/services/saved_keys.hpp"

namespace {

using cafe::app::SimFigures;

// A building saves its id as the key, 1 once bought; a restored building writes nothing.
class BoughtBuildings final : public cafe::app::SimObserver {
  public:
    void StoreWritten(const std::string& key, const std::optional<engine::StoreValue>& before,
                      const engine::StoreValue& after) override {
        if (cafe::SavedKeys::Owner(key) != "Building" || key.find('_') != std::string::npos) return;
        const int* now = std::get_if<int>(&after);
        const int* was = before ? std::get_if<int>(&*before) : nullptr;
        if (now && *now == 1 && !(was && *was == 1)) ++bought_;
    }
    void Fill(engine::Engine&, SimFigures& figures) override { figures.buildingsBought = bought_; }

  private:
    long long bought_ = 0;
};

// A walk-in customer raises manageClientAction once per payment.
class PayingCustomers final : public cafe::app::SimObserver {
  public:
    ~PayingCustomers() override { Stop(); }
    void Begin(engine::Engine&) override {
        Stop();
        subscription_ = cafe::Client::manageClientAction.Subscribe([this] { ++paid_; });
    }
    void Fill(engine::Engine&, SimFigures& figures) override {
        Stop();
        figures.customersPaid = paid_;
    }

  private:
    void Stop() {
        if (subscription_) cafe::Client::manageClientAction.Unsubscribe(*subscription_);
        subscription_.reset();
    }
    std::optional<engine::Notification::Id> subscription_;
    long long paid_ = 0;
};

// The tutorial's stage, as it enters each one; the run's game time when it enters stage 7.
class TutorialProgress final : public cafe::app::SimObserver {
  public:
    static constexpr int kFinished = 7;
    // A launch with this stage saved only finishes the tutorial.
    static constexpr int kOverAtLaunch = 5;

    void Begin(engine::Engine& e) override {
        tutorial_ = e.scene().FindObjectOfType<cafe::Tutorial>(true);
        if (!tutorial_) return;
        if (engine::Prefs::HasKey(cafe::SavedKeys::TutorStage) &&
            engine::Prefs::GetInt(cafe::SavedKeys::TutorStage) >= kOverAtLaunch)
            doneAt_ = 0.0;
        Look(e);
    }
    void AfterFrame(engine::Engine& e) override { Look(e); }
    void Fill(engine::Engine&, SimFigures& figures) override {
        figures.tutorialStage = stage_;
        figures.tutorialDoneAt = doneAt_;
    }

  private:
    void Look(engine::Engine& e) {
        if (!tutorial_) return;
        stage_ = tutorial_->currentStage;
        if (!doneAt_ && *stage_ >= kFinished) doneAt_ = e.clock().time;
    }
    engine::Ref<cafe::Tutorial> tutorial_;
    std::optional<long long> stage_;
    std::optional<double> doneAt_;
};

// A quest's reward taken writes its "_completed" key (1, a one-time quest) or raises its
// "_target" key (a reusable quest).
class ClaimedQuests final : public cafe::app::SimObserver {
  public:
    void StoreWritten(const std::string& key, const std::optional<engine::StoreValue>& before,
                      const engine::StoreValue& after) override {
        if (cafe::SavedKeys::Owner(key) != "Quest") return;
        const int* now = std::get_if<int>(&after);
        const int* was = before ? std::get_if<int>(&*before) : nullptr;
        if (!now) return;
        if (EndsWith(key, "_completed") && *now == 1 && !(was && *was == 1)) ++claimed_;
        if (EndsWith(key, "_target") && (!was || *now > *was)) ++claimed_;
    }
    void Fill(engine::Engine&, SimFigures& figures) override { figures.questsClaimed = claimed_; }

  private:
    static bool EndsWith(const std::string& key, const std::string& end) {
        return key.size() >= end.size() &&
               key.compare(key.size() - end.size(), end.size(), end) == 0;
    }
    long long claimed_ = 0;
};

const bool connected = [] {
    cafe::app::SetKeyOwner(&cafe::SavedKeys::Owner);
    cafe::app::AddSimObserver([] { return std::make_unique<BoughtBuildings>(); });
    cafe::app::AddSimObserver([] { return std::make_unique<PayingCustomers>(); });
    cafe::app::AddSimObserver([] { return std::make_unique<TutorialProgress>(); });
    cafe::app::AddSimObserver([] { return std::make_unique<ClaimedQuests>(); });
    return true;
}();

}  // namespace

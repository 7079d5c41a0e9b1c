#pragma once
// What happened when in one run of `cafe sim`, for the balance report: the coins over game
// time and what was earned in each game minute, every purchase, hire and upgrade with its name
// and price, every payment with its hall (its till) and how long the customer waited from
// ordering to paying, the tutorial's stages and the quest rewards taken.
//
// TimelineRecorder fills a SimTimeline by listening: to the wallet's and the buildings' and
// quests' saved keys, to the customers' payment notification, and to the tutorial's stage and
// the customers' orders read off the scene after every frame. It changes nothing in the game.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/sim_figures.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"

namespace cafe {
class Client;
class ClientLine;
class Tutorial;
}  // namespace cafe

namespace cafe::app {

// Game seconds (scaled time) from the start of the run.
struct TimelineEvent {
    double t = 0;
    std::string name;     // the building or worker, "Cook (level 2)"
    long long price = 0;  // coins paid for it
    int id = -1;          // a purchase's building id
};

struct Payment {
    double t = 0;
    int hall = 0;       // the till's hall: 0 the first hall, 1 the pasta hall
    double wait = -1;   // seconds from ordering to paying; negative when the order was not seen
    long long sum = 0;  // unknown (0) where the payer does not say it
};

struct StageEntered {
    double t = 0;
    int stage = 0;
};

struct QuestClaim {
    double t = 0;
    std::string name;
    long long reward = 0;
};

// A building of the unlock chain (id 0 and above), with its price at the start of the run.
struct ChainBuilding {
    int id = 0;
    std::string name;
    long long price = 0;
};

struct SimTimeline {
    double seconds = 0;                               // game seconds the run lasted
    std::vector<std::pair<double, long long>> coins;  // the balance after each game second
    std::vector<long long> earnedPerMinute;           // rises of the balance, minute by minute
    std::vector<TimelineEvent> purchases, hires, upgrades;
    std::vector<Payment> customers;    // walk-in customers, as they pay
    std::vector<Payment> cars;         // drive-thru cars, as they pay
    std::vector<StageEntered> stages;  // the stage at the start, then each change
    std::vector<QuestClaim> quests;
    std::vector<ChainBuilding> chain;  // by id

    nlohmann::json ToJson() const;
    // Throws nlohmann::json::exception when `j` is not what ToJson writes.
    static SimTimeline FromJson(const nlohmann::json& j);
};

// The game minute (0 the first) of something that happened at game time t.
std::size_t MinuteOf(double t);

// The halls by the index Payment::hall uses.
const char* HallName(int hall);

class TimelineRecorder final : public SimObserver {
  public:
    explicit TimelineRecorder(SimTimeline& out);
    ~TimelineRecorder() override;
    TimelineRecorder(const TimelineRecorder&) = delete;
    TimelineRecorder& operator=(const TimelineRecorder&) = delete;

    void Begin(engine::Engine& engine) override;
    void AfterFrame(engine::Engine& engine) override;
    void StoreWritten(const std::string& key, const std::optional<engine::StoreValue>& before,
                      const engine::StoreValue& after) override;
    void Fill(engine::Engine& engine, SimFigures& figures) override;

    // Entry points for what the game tells without saying who or how much: a hook finds that
    // out and reports it here, at the game time of the call. Hires and upgrades come already
    // from the workers' level keys ("worker_" + name + "_level": 1 a hire, more an upgrade,
    // the price the wallet's drop in the same frame).
    void Hired(const std::string& worker, long long price);
    void Upgraded(const std::string& worker, int level, long long price);
    // A car paid `sum` after waiting `waited` seconds from its order (negative: not known).
    void CarPaid(double waited, long long sum);

  private:
    // Subscribes for the run; every subscription ends in Stop.
    void Listen(engine::Notification& notification, std::function<void()> listener);
    double Now() const;
    void NoteWorker(const std::string& key, int level);
    void CustomerPaid();
    void LookForOrders();
    void NoteCoins(long long balance);
    void NoteQuest(const std::string& type);
    void Stop();

    SimTimeline& out_;
    engine::Engine* engine_ = nullptr;  // from Begin until Fill
    std::vector<std::pair<engine::Notification*, engine::Notification::Id>> listening_;
    std::vector<engine::Ref<ClientLine>> lines_;
    engine::Ref<Tutorial> tutorial_;
    // Customers who have ordered and not paid yet, with the game time of their order.
    std::vector<std::pair<engine::Ref<Client>, double>> ordered_;
    std::map<int, std::size_t> chainIndex_;  // building id -> index in out_.chain
    long long coins_ = 0;
    // The last fall of the balance, and the frame it fell in: what a hire in that frame cost.
    long long lastDrop_ = 0;
    std::uint64_t lastDropFrame_ = 0;
};

}  // namespace cafe::app

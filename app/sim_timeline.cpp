/*
 * Turns what the game does during one run into a SimTimeline, and that timeline into JSON and
 * back. Begin notes the starting state and subscribes to the two payment notifications; from then
 * on saved-key writes, payments and a look at the scene after every frame add to the lists of the
 * caller's SimTimeline. The member engine_ marks the run: Begin sets it, Stop clears it, and the
 * handlers do nothing while it is null. Fill must come last, because it completes the coin curve
 * and the minutes and then calls Stop.
 */
#include "app/sim_timeline.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "engine/core/engine.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/food.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/customers/car_client.hpp"
#include "game/customers/client.hpp"
#include "game/customers/client_line.hpp"
#include "game/progression/quest.hpp"
#include "game/progression/tutorial.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/building.hpp"

namespace cafe::app {

namespace {

using nlohmann::json;

// The paying line of the pasta hall; every other queue pays at the first hall's till.
constexpr int kPastaPayingLine = 5;
// The order lines (the paying lines come after them).
constexpr int kOrderLines = 4;

bool EndsWith(const std::string& key, const std::string& end) {
    return key.size() >= end.size() && key.compare(key.size() - end.size(), end.size(), end) == 0;
}

const int* IntOf(const engine::StoreValue& v) { return std::get_if<int>(&v); }
const int* IntOf(const std::optional<engine::StoreValue>& v) {
    return v ? std::get_if<int>(&*v) : nullptr;
}

// Times to the millisecond: the frame is 17 of them.
double Ms(double t) { return std::round(t * 1000.0) / 1000.0; }

json EventsJson(const std::vector<TimelineEvent>& events) {
    json out = json::array();
    for (const TimelineEvent& e : events)
        out.push_back({{"t", Ms(e.t)}, {"name", e.name}, {"price", e.price}, {"id", e.id}});
    return out;
}
std::vector<TimelineEvent> EventsFrom(const json& j) {
    std::vector<TimelineEvent> out;
    for (const json& e : j)
        out.push_back({e.at("t").get<double>(), e.at("name").get<std::string>(),
                       e.at("price").get<long long>(), e.at("id").get<int>()});
    return out;
}

json PaymentsJson(const std::vector<Payment>& payments) {
    json out = json::array();
    for (const Payment& p : payments) {
        json one = {{"t", Ms(p.t)}, {"hall", p.hall}, {"sum", p.sum}};
        // An unknown wait is written as null; PaymentsFrom turns null back into -1, so every
        // negative wait comes back as -1.
        one["wait"] = p.wait >= 0 ? json(Ms(p.wait)) : json();
        out.push_back(std::move(one));
    }
    return out;
}
std::vector<Payment> PaymentsFrom(const json& j) {
    std::vector<Payment> out;
    for (const json& p : j)
        out.push_back({p.at("t").get<double>(), p.at("hall").get<int>(),
                       p.at("wait").is_null() ? -1.0 : p.at("wait").get<double>(),
                       p.at("sum").get<long long>()});
    return out;
}

}  // namespace

// What happens at game time t happened in the frame that ended then: at t = 60 exactly, in
// the first minute. The game clock sums frame times (floats), so "exactly" is within a
// millisecond, or a ten-millionth of a long run.
std::size_t MinuteOf(double t) {
    // For t = 60 the slack is 0.001006, 59.998994 / 60 rounds up to 1, and 1 - 1 gives minute 0.
    // For t = 60.017 the quotient is just over 1, rounds up to 2 and gives minute 1. At t = 0 the
    // result is below zero, which the last line turns into 0.
    const double slack = 1e-3 + std::fabs(t) * 1e-7;
    const double minutes = std::ceil((t - slack) / 60.0) - 1;
    return minutes > 0 ? static_cast<std::size_t>(minutes) : 0;
}

const char* HallName(int hall) { return hall == 1 ? "pasta hall" : "first hall"; }

json SimTimeline::ToJson() const {
    json coinsJson = json::array();
    for (const auto& [t, c] : coins) coinsJson.push_back({Ms(t), c});
    json stagesJson = json::array();
    for (const StageEntered& s : stages) stagesJson.push_back({{"t", Ms(s.t)}, {"stage", s.stage}});
    json questsJson = json::array();
    for (const QuestClaim& q : quests)
        questsJson.push_back({{"t", Ms(q.t)}, {"name", q.name}, {"reward", q.reward}});
    json chainJson = json::array();
    for (const ChainBuilding& b : chain)
        chainJson.push_back({{"id", b.id}, {"name", b.name}, {"price", b.price}});
    return {{"seconds", Ms(seconds)},
            {"coins", coinsJson},
            {"earned_per_minute", earnedPerMinute},
            {"purchases", EventsJson(purchases)},
            {"hires", EventsJson(hires)},
            {"upgrades", EventsJson(upgrades)},
            {"customers", PaymentsJson(customers)},
            {"cars", PaymentsJson(cars)},
            {"tutorial_stages", stagesJson},
            {"quests", questsJson},
            {"chain", chainJson}};
}

SimTimeline SimTimeline::FromJson(const json& j) {
    SimTimeline t;
    t.seconds = j.at("seconds").get<double>();
    for (const json& c : j.at("coins"))
        t.coins.emplace_back(c.at(0).get<double>(), c.at(1).get<long long>());
    t.earnedPerMinute = j.at("earned_per_minute").get<std::vector<long long>>();
    t.purchases = EventsFrom(j.at("purchases"));
    t.hires = EventsFrom(j.at("hires"));
    t.upgrades = EventsFrom(j.at("upgrades"));
    t.customers = PaymentsFrom(j.at("customers"));
    t.cars = PaymentsFrom(j.at("cars"));
    for (const json& s : j.at("tutorial_stages"))
        t.stages.push_back({s.at("t").get<double>(), s.at("stage").get<int>()});
    for (const json& q : j.at("quests"))
        t.quests.push_back({q.at("t").get<double>(), q.at("name").get<std::string>(),
                            q.at("reward").get<long long>()});
    for (const json& b : j.at("chain"))
        t.chain.push_back({b.at("id").get<int>(), b.at("name").get<std::string>(),
                           b.at("price").get<long long>()});
    return t;
}

TimelineRecorder::TimelineRecorder(SimTimeline& out) : out_(out) {}

// The subscribed listeners hold this recorder's address, so they have to be gone before it is.
TimelineRecorder::~TimelineRecorder() { Stop(); }

// Called by Begin, Fill and the destructor. Clearing the list makes each subscription end once
// however often this runs, and the null engine_ makes later store writes and notices do nothing.
void TimelineRecorder::Stop() {
    for (const auto& [notification, id] : listening_) notification->Unsubscribe(id);
    listening_.clear();
    engine_ = nullptr;
}

void TimelineRecorder::Listen(engine::Notification& notification, std::function<void()> listener) {
    listening_.emplace_back(&notification, notification.Subscribe(std::move(listener)));
}

double TimelineRecorder::Now() const { return engine_ ? engine_->clock().time : 0.0; }

void TimelineRecorder::Begin(engine::Engine& e) {
    // Ends the subscriptions of an earlier Begin, which would otherwise report every payment
    // twice.
    Stop();
    engine_ = &e;
    const engine::Scene& scene = e.scene();
    for (ClientLine* line : scene.FindObjectsOfType<ClientLine>(true)) lines_.emplace_back(line);
    tutorial_ = scene.FindObjectOfType<Tutorial>(true);
    // The chain's buildings with what is left to pay on each: the price, from a fresh save.
    std::vector<Building*> buildings = scene.FindObjectsOfType<Building>(true);
    std::sort(buildings.begin(), buildings.end(),
              [](const Building* a, const Building* b) { return a->buildingId < b->buildingId; });
    for (const Building* b : buildings) {
        // Negative ids are not part of the chain, and of two buildings with one id the first is
        // kept. Ids 0, 2 and 5 therefore land at indices 0, 1 and 2, and chainIndex_ leads from
        // the id to that place when the building is bought.
        if (b->buildingId < 0 || chainIndex_.count(b->buildingId) != 0) continue;
        chainIndex_[b->buildingId] = out_.chain.size();
        out_.chain.push_back({b->buildingId, b->name(), b->buildingCost});
    }
    // The starting balance must be known before the first write: with 100 saved, a write of 130
    // counts as 30 earned, where a start from 0 would count 130. Without a saved balance the run
    // starts from 0.
    if (engine::Prefs::HasKey(SavedKeys::Coins)) coins_ = engine::Prefs::GetInt(SavedKeys::Coins);
    out_.coins.emplace_back(0.0, coins_);
    if (tutorial_) out_.stages.push_back({Now(), tutorial_->currentStage});
    Listen(Client::manageClientAction, [this] { CustomerPaid(); });
    // A car's wait and sum are not read yet: cars are counted per minute only.
    Listen(CarClient::manageCarClientAction, [this] { CarPaid(-1, 0); });
}

void TimelineRecorder::AfterFrame(engine::Engine&) {
    if (!engine_) return;
    LookForOrders();
    if (tutorial_ && (out_.stages.empty() || out_.stages.back().stage != tutorial_->currentStage))
        out_.stages.push_back({Now(), tutorial_->currentStage});
}

// A customer orders at the head of its order line (its order is then on it); it stays in that
// line while it takes its meals, so a look after every frame sees the frame it ordered in.
void TimelineRecorder::LookForOrders() {
    for (const engine::Ref<ClientLine>& line : lines_) {
        if (!line) continue;
        for (int q = 0; q < kOrderLines; ++q) {
            const std::vector<engine::Ref<Client>>* queue = line->Queue(q);
            if (!queue) continue;
            for (const engine::Ref<Client>& client : *queue) {
                if (!client || !client->menuChecked) continue;
                // Only the first sighting sets the order time. Later frames find the customer in
                // ordered_ and leave its entry alone, so the wait is counted from the order and
                // not from the latest look.
                const bool known =
                    std::any_of(ordered_.begin(), ordered_.end(),
                                [&client](const auto& o) { return o.first == client.get(); });
                if (!known) ordered_.emplace_back(client, Now());
            }
        }
    }
    // Customers gone without paying (removed from the scene) are forgotten.
    ordered_.erase(
        std::remove_if(ordered_.begin(), ordered_.end(), [](const auto& o) { return !o.first; }),
        ordered_.end());
}

// Raised from the paying customer's own routine: the routine running now is its.
void TimelineRecorder::CustomerPaid() {
    if (!engine_) return;
    Payment p;
    p.t = Now();
    // The payer is the owner of the routine that is running. When no routine runs, or its owner is
    // not a Client, the payment is still added at the end, with hall 0, wait -1 and sum 0.
    const engine::RoutineState* running = engine::Scheduler::Current();
    Client* client = running ? dynamic_cast<Client*>(running->owner) : nullptr;
    if (client) {
        p.hall = client->queryId == kPastaPayingLine ? 1 : 0;
        if (client->pcOb)
            for (const auto& item : client->pcOb->inventory)
                if (item)
                    if (const auto* food = item->GetComponent<FoodManager>()) p.sum += food->cost;
        const auto it = std::find_if(ordered_.begin(), ordered_.end(),
                                     [client](const auto& o) { return o.first == client; });
        if (it != ordered_.end()) {
            // An order noted at 12.5 and paid at 40 gives a wait of 27.5. The entry is then
            // dropped; a customer whose order was not noted keeps a wait of -1.
            p.wait = p.t - it->second;
            ordered_.erase(it);
        }
    }
    out_.customers.push_back(p);
}

void TimelineRecorder::NoteCoins(long long balance) {
    const double t = Now();
    // The size of a drop is kept with its frame number, for NoteWorker to use as a price; a later
    // drop replaces it.
    if (balance < coins_) {
        lastDrop_ = coins_ - balance;
        lastDropFrame_ = engine_->clock().frameCount;
    }
    if (balance > coins_) {
        // A rise from 100 to 130 at t = 75 falls in minute 1: the list grows to two entries and
        // the second gains 30. Minutes skipped on the way are filled with 0.
        const std::size_t minute = MinuteOf(t);
        if (out_.earnedPerMinute.size() <= minute) out_.earnedPerMinute.resize(minute + 1, 0);
        out_.earnedPerMinute[minute] += balance - coins_;
    }
    coins_ = balance;
    // One point per game second: the balance at the last change within it.
    auto& points = out_.coins;
    // Changes at 12.2 and 12.9 share one point, which moves to 12.9; one at 13.0 starts a new
    // point. The size test protects the starting balance at index 0 from being overwritten by a
    // change in the first second.
    if (points.size() > 1 && std::floor(points.back().first) == std::floor(t))
        points.back() = {t, balance};
    else
        points.emplace_back(t, balance);
}

// The key gives only the quest's type; name and reward come from the first quest of that type in
// the scene. If there is none, the claim is kept under the type with a reward of 0.
void TimelineRecorder::NoteQuest(const std::string& type) {
    QuestClaim claim{Now(), type, 0};
    if (engine_)
        for (const Quest* quest : engine_->scene().FindObjectsOfType<Quest>(true))
            if (Quest::TypeName(quest->questStruct.questType) == type) {
                claim.name =
                    quest->questStruct.questName.empty() ? type : quest->questStruct.questName;
                claim.reward = quest->questStruct.questReward;
                break;
            }
    out_.quests.push_back(std::move(claim));
}

void TimelineRecorder::StoreWritten(const std::string& key,
                                    const std::optional<engine::StoreValue>& before,
                                    const engine::StoreValue& after) {
    // The scene's teardown after the run writes too; that is not part of the run.
    if (!engine_) return;
    const int* now = IntOf(after);
    const int* was = IntOf(before);
    if (!now) return;
    if (key == SavedKeys::Coins) {
        NoteCoins(*now);
        return;
    }
    const std::string owner = SavedKeys::Owner(key);
    if (owner == "WorkerManager" && EndsWith(key, "_level")) {
        if (!was || *now > *was) NoteWorker(key, *now);
        return;
    }
    // A building saves its id as the key, 1 once bought; a restored building writes nothing.
    if (owner == "Building" && key.find('_') == std::string::npos) {
        if (*now != 1 || (was && *was == 1)) return;
        int id = -1;
        // A key that does not start with a number leaves id at -1, which chainIndex_ never holds,
        // so the purchase is noted under its key with price 0.
        std::from_chars(key.data(), key.data() + key.size(), id);
        const auto it = chainIndex_.find(id);
        if (it != chainIndex_.end()) {
            const ChainBuilding& b = out_.chain[it->second];
            out_.purchases.push_back({Now(), b.name, b.price, id});
        } else {
            out_.purchases.push_back({Now(), "building " + key, 0, id});
        }
        return;
    }
    // A quest's reward taken: "_completed" written 1 (one-time) or "_target" raised (reusable).
    if (owner == "Quest") {
        static const std::string kCompleted = "_completed";
        static const std::string kTarget = "_target";
        // Both tests look for a step and not a state, and cutting the ending off leaves the
        // quest's type: "X_target" gives "X".
        if (EndsWith(key, kCompleted) && *now == 1 && !(was && *was == 1))
            NoteQuest(key.substr(0, key.size() - kCompleted.size()));
        else if (EndsWith(key, kTarget) && (!was || *now > *was))
            NoteQuest(key.substr(0, key.size() - kTarget.size()));
    }
}

// The wallet pays before the level is saved; a level granted for an advert costs nothing.
void TimelineRecorder::NoteWorker(const std::string& key, int level) {
    static const std::string kPrefix = "worker_";
    static const std::string kSuffix = "_level";
    // Keeps the subtraction below from wrapping: "worker_level" ends in "_level" but has 12
    // characters, one less than the two parts need. "worker_Cook_level" gives "Cook", the 4
    // characters from position 7.
    if (key.size() < kPrefix.size() + kSuffix.size()) return;
    const std::string name =
        key.substr(kPrefix.size(), key.size() - kPrefix.size() - kSuffix.size());
    // With a fall from 500 to 420 in this frame the price is 80. Setting lastDrop_ to 0 afterwards
    // keeps a second level written in the same frame from being charged the same 80.
    const long long price = lastDropFrame_ == engine_->clock().frameCount ? lastDrop_ : 0;
    lastDrop_ = 0;
    if (level <= 1)
        Hired(name, price);
    else
        Upgraded(name, level, price);
}

void TimelineRecorder::Hired(const std::string& worker, long long price) {
    if (engine_) out_.hires.push_back({Now(), worker, price});
}

void TimelineRecorder::Upgraded(const std::string& worker, int level, long long price) {
    if (engine_)
        out_.upgrades.push_back({Now(), worker + " (level " + std::to_string(level) + ")", price});
}

void TimelineRecorder::CarPaid(double waited, long long sum) {
    if (engine_) out_.cars.push_back({Now(), 0, waited, sum});
}

void TimelineRecorder::Fill(engine::Engine& e, SimFigures&) {
    out_.seconds = e.clock().time;
    if (out_.coins.empty() || out_.coins.back().first < out_.seconds)
        out_.coins.emplace_back(out_.seconds, coins_);
    // Every minute the run reached, those with nothing earned too.
    const std::size_t minutes = out_.seconds > 0 ? MinuteOf(out_.seconds) + 1 : 0;
    // A run of 150 seconds reaches minute 2, so the list gets 3 entries. It only grows here, and
    // earnings already noted stay.
    if (out_.earnedPerMinute.size() < minutes) out_.earnedPerMinute.resize(minutes, 0);
    Stop();
}

}  // namespace cafe::app

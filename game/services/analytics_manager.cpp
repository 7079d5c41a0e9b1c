/*
 * Turns happenings of the game into reports for two services, one for progression and one for
 * named events, the second flushed after each event. Building, tutorial, quest, hire and global
 * progress reports first test and set a guard key in Prefs, so each goes out once per save; ad,
 * level, state and error reports go out at every call. Start runs Initialize, which connects the
 * ad impressions, updates the saved day and session counts and reports them. The two level reports
 * share the saved number of finished levels, which only SendLevelFinish raises.
 */
#include "game/services/analytics_manager.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/services/services.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/saved_keys.hpp"
#include "game/services/short_date.hpp"

namespace cafe {

using namespace engine;

// Silences the ConsoleLog lines only; the reports themselves still go out.
bool AnalyticsManager::logInConsole = true;

void AnalyticsManager::ConsoleLog(const std::string& message) {
    if (logInConsole) Log::Line(message);
}

// Level 0 stands for the unlocking: a building "oven" is sent as unlocked_oven at level 0 and as
// build_oven at level 2. The level and the parameter go only into the progression text, which for
// level 2 without a parameter is "oven 2.none".
void AnalyticsManager::SendBuildingLevel(const std::string& buildingName, int buildingLevel,
                                         const std::string& buildingParam) {
    const std::string param = buildingParam.empty() ? std::string("none") : buildingParam;
    // Built from buildingParam as given, not from the "none" put in for an empty one.
    const std::string guard =
        SavedKeys::BuildingLevelGuard(buildingName, buildingLevel, buildingParam);
    if (Prefs::HasKey(guard)) return;
    // The key's presence counts, not its value. It is set before sending, so a report lost on the
    // way is not repeated by a later call.
    Prefs::SetInt(guard, 1);
    Services::ProgressAnalytics().ProgressionEvent(
        ProgressionStatus::Complete,
        buildingName + " " + std::to_string(buildingLevel) + "." + param);
    const std::string event = (buildingLevel != 0 ? "build_" : "unlocked_") + buildingName;
    Services::EventAnalytics().Event(event);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: " + event);
}

// Reports once for each type, stage and action. Type "mainTutor", stage 3 and action "start" give
// the progression text "mainTutor tutor Stage 3" and the event field mainTutor = "3_start"; the
// action appears only in the event.
void AnalyticsManager::SendTutorProgress(const std::string& type, int stage,
                                         const std::string& action) {
    const std::string guard = SavedKeys::TutorProgressGuard(type, stage, action);
    if (Prefs::HasKey(guard)) return;
    Prefs::SetInt(guard, 1);
    Services::ProgressAnalytics().ProgressionEvent(ProgressionStatus::Start,
                                                   type + " tutor Stage " + std::to_string(stage));
    Json params = Json::object();
    params[type] = std::to_string(stage) + "_" + action;
    Services::EventAnalytics().Event("tutor_progress", params);
    Services::EventAnalytics().Flush();
}

// The result tells the caller whether this call made the report: false means that this type and
// amount were already reported in this save.
bool AnalyticsManager::SendQuestProgress(const std::string& type, int amount) {
    const std::string guard = SavedKeys::QuestProgressGuard(type, amount);
    if (Prefs::HasKey(guard)) return false;
    Prefs::SetInt(guard, 1);
    // The guard is made from the type and the reports from this name, so the two must not be
    // swapped: saved guards would no longer match.
    const std::string name = SavedKeys::QuestAnalyticsName(type);
    Services::ProgressAnalytics().ProgressionEvent(
        ProgressionStatus::Complete, "completed " + name + " " + std::to_string(amount));
    Json params = Json::object();
    params[name] = amount;
    Services::EventAnalytics().Event("quest", params);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: quest " + name + " " + std::to_string(amount));
    return true;
}

// A worker is known by name alone, so hiring a second one under the same name is not reported.
void AnalyticsManager::SendHireWorker(const std::string& workerName) {
    const std::string guard = SavedKeys::HireWorkerGuard(workerName);
    if (Prefs::HasKey(guard)) return;
    Prefs::SetInt(guard, 1);
    Services::ProgressAnalytics().ProgressionEvent(ProgressionStatus::Complete,
                                                   workerName + " hired");
    const std::string event = "hired_" + workerName;
    Services::EventAnalytics().Event(event);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: " + event);
}

// Joins a prefix, the ad type and the action: a rewarded video that starts gives
// ad_rewarded_start, a banner that fails gives ad_fail. Request and Loaded add no ending.
std::string AnalyticsManager::AdEventName(AdType adType, AdAction adAction) {
    std::string name = "ad_";
    if (adType == AdType::RewardedVideo) name += "rewarded_";
    switch (adAction) {
        case AdAction::Clicked:
            return name + "pay";
        case AdAction::Show:
            return name + "start";
        case AdAction::FailedShow:
            return name + "fail";
        case AdAction::RewardReceived:
            return name + "complete";
        case AdAction::Closed:
            return name + "close";
        // Listed instead of left to a default, so a compiler that checks switches over enums can
        // point here when an action is added.
        case AdAction::Request:
        case AdAction::Loaded:
            break;
    }
    return name;
}

// Sends one happening to both services: as action, type, network and placement to the first, as a
// named event to the second. Without an errorCode the error field is left out; a code that is set
// is sent even when its text is empty.
void AnalyticsManager::SendAdEvent(AdType adType, AdAction adAction, const std::string& placement,
                                   const std::optional<std::string>& errorCode) {
    const std::string event = AdEventName(adType, adAction);
    const std::string network = Services::Ads().NetworkName();
    Services::ProgressAnalytics().AdEvent(adAction, adType, network, placement);
    Json params = Json::object();
    params["placement"] = placement;
    if (errorCode) {
        // The field is named after the network in lower case: network "AdNet" with code "509"
        // gives adnet_err_code = "509". Only A to Z are changed, whatever the locale.
        std::string key = network;
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        params[key + "_err_code"] = *errorCode;
    }
    Services::EventAnalytics().Event(event, params);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: " + event + " " + (errorCode ? *errorCode : placement));
}

// ---- first-launch data --------------------------------------------------------------------

void AnalyticsManager::Start() { Initialize(); }

namespace {

// The saved "days_in_game" for a start whose "reg_day" exists: whole days since it, plus 1.
int DaysInGameSince(const std::string& regDay, const ShortDate& today) {
    // Registered on the 1st and started on the 4th: 3 days between, so the result is 4. A start on
    // the registration day gives 1.
    if (const auto reg = ShortDate::Parse(regDay)) {
        // A registration day after today (the device's clock went back) counts as today.
        const long long days = std::max(0LL, ShortDate::DaysBetween(*reg, today));
        // Added as long long and capped before the cast, so a date far in the past cannot overflow
        // the int.
        return static_cast<int>(std::min<long long>(days + 1, INT32_MAX));
    }
    // The text no longer reads as a date (another date format, a damaged save): it is set
    // aside, and the day that the last saved count points back to takes its place.
    const int lastCount = std::max(1, Prefs::GetInt(SavedKeys::DaysInGame, 1));
    // With a last count of 5 the new day lies 4 days before today, so another start today computes
    // 5 again and the count goes on from there. A missing count, or one below 1, is taken as 1 and
    // makes today the registration day.
    const ShortDate replaced = ShortDate::FromDayNumber(today.DayNumber() - (lastCount - 1));
    Prefs::SetString(AnalyticsManager::kUnreadRegDay, regDay);
    Prefs::SetString(SavedKeys::RegDay, replaced.Text());
    Log::Info("AnalyticsManager: the saved reg_day '{}' is not a date; kept as {}, counted from {}",
              regDay, AnalyticsManager::kUnreadRegDay, replaced.Text());
    return lastCount;
}

}  // namespace

// Each run counts as a session, so a scene that starts another AnalyticsManager adds one. The
// first run in a save keeps the starting values of 1 day, 1 session and 0 money.
void AnalyticsManager::Initialize() {
    ProgressAnalyticsService& first = Services::ProgressAnalytics();
    first.Initialize();
    // Once per pair of clients: every later start would report each impression once more.
    static const ProgressAnalyticsService* listeningFirst = nullptr;
    static const AdService* listenedAds = nullptr;
    // The addresses are static and outlive the component, so an AnalyticsManager in a later scene
    // finds the pair already connected; replacing either client connects the new pair.
    if (listeningFirst != &first || listenedAds != &Services::Ads()) {
        first.ListenToImpressions(Services::Ads());
        listeningFirst = &first;
        listenedAds = &Services::Ads();
    }

    // Read once, so that the day count and a newly written reg_day agree even if midnight passes
    // during the call.
    const ShortDate today = ShortDate::Today();
    int daysInGame = 1;
    int sessions = 1;
    int money = 0;
    // This key alone decides whether the save has been started before; without it the counts begin
    // again at 1, whatever the other keys hold.
    if (Prefs::HasKey(SavedKeys::RegDay)) {
        daysInGame = DaysInGameSince(Prefs::GetString(SavedKeys::RegDay), today);
        const int previous = Prefs::GetInt(SavedKeys::SessionCount, 0);
        // Stops at INT32_MAX, since one more would overflow. A save with a reg_day but no session
        // count goes from 0 to 1.
        sessions = previous < INT32_MAX ? previous + 1 : previous;
        money = Prefs::GetInt(SavedKeys::Coins, 0);
    } else {
        Prefs::SetString(SavedKeys::RegDay, today.Text());
    }
    Prefs::SetInt(SavedKeys::DaysInGame, daysInGame);
    Prefs::SetInt(SavedKeys::SessionCount, sessions);
    Prefs::SetInt(SavedKeys::CurrentSoft, money);

    // Read back from Prefs because DaysInGameSince may have replaced an unreadable reg_day, and
    // the report must carry the date that was kept.
    const std::string regDay = Prefs::GetString(SavedKeys::RegDay);
    const int days = Prefs::GetInt(SavedKeys::DaysInGame, 1);
    const int count = Prefs::GetInt(SavedKeys::SessionCount, 1);
    const int coins = Prefs::GetInt(SavedKeys::Coins, 0);
    first.DesignEvent("regDay " + regDay + " daysInGame " + std::to_string(days) + " sessions " +
                      std::to_string(count) + " currentSoft " + std::to_string(coins));
    Json params = Json::object();
    params["regDay"] = regDay;
    params["daysInGame"] = days;
    params["sessions"] = count;
    params["currentSoft"] = coins;
    Services::EventAnalytics().Event("player_params", params);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: player_params regDay " + regDay + " daysInGame " + std::to_string(days) +
               " sessions " + std::to_string(count) + " currentSoft " + std::to_string(coins));
}

// ---- the other reports --------------------------------------------------------------------

void AnalyticsManager::SendGlobalProgress(const std::string& globalProgress) {
    // The one text serves as guard key, progression text and event name, so it must differ from
    // other keys in Prefs: an existing key of that name would hold the report back.
    if (Prefs::HasKey(globalProgress)) return;
    Prefs::SetInt(globalProgress, 1);
    Services::ProgressAnalytics().ProgressionEvent(ProgressionStatus::Complete, globalProgress);
    Services::EventAnalytics().Event(globalProgress);
    Services::EventAnalytics().Flush();
}

// The lists run side by side: counts {3, 1}, names {"menu", "shop"} and positions {"top",
// "bottom"} give menu__top = 3 and shop__bottom = 1. An empty count list still sends the event,
// with an empty object.
void AnalyticsManager::SendBannerAdEvent(const std::string& placement,
                                         const std::vector<int>& count,
                                         const std::vector<std::string>* screenname,
                                         const std::vector<std::string>* screenposition) {
    static const std::vector<std::string> kGameplay{"gameplay"};
    static const std::vector<std::string> kBottom{"bottom"};
    // Names and positions are used as a pair: if either is null, both defaults are taken.
    // AdManager passes neither, so its counts appear under gameplay__bottom.
    if (!screenname || !screenposition) {
        screenname = &kGameplay;
        screenposition = &kBottom;
    }
    Services::ProgressAnalytics().AdEvent(AdAction::Show, AdType::Banner,
                                          Services::Ads().NetworkName(), placement);
    Json shown = Json::object();
    for (std::size_t i = 0; i < count.size(); ++i) {
        // Lists shorter than the counts name the rest as the defaults do.
        const std::string& name = i < screenname->size() ? (*screenname)[i] : kGameplay[0];
        const std::string& where = i < screenposition->size() ? (*screenposition)[i] : kBottom[0];
        std::string key = name;
        key += "__";
        key += where;
        // A repeated pair of name and position has the same key, so the last count stands.
        shown[key] = count[i];
    }
    Json params = Json::object();
    params["placement"] = shown;
    Services::EventAnalytics().Event("ad_banner_show", params);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: ad_banner_show " + shown.dump());
}

namespace {

// The active scene's build index + 1, and the build's scene count.
int LevelNumber() {
    Engine* engine = Engine::TryCurrent();
    // Build index 0 is level 1; without a current engine the number is 0.
    return engine ? engine->scene().buildIndex() + 1 : 0;
}

int SceneCount() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->sceneCount() : 0;
}

}  // namespace

void AnalyticsManager::SendLevelStart() {
    const int level = LevelNumber();
    const int done = Prefs::GetInt(SavedKeys::LevelsComplete, 0);
    const int scenes = SceneCount();
    Services::ProgressAnalytics().ProgressionEvent(ProgressionStatus::Start,
                                                   "level " + std::to_string(level));
    Json params = Json::object();
    params["level_number"] = level;
    // Counts the level now starting as well: with 4 finished levels it is 5.
    params["level_count"] = done + 1;
    params["level_diff"] = "easy";
    // One scene is left out of the round: with 4 scenes and 7 finished levels the loop is 7 / 3 =
    // 2. The test also keeps a build of one scene, or a missing engine, from dividing by zero or
    // by a negative number.
    params["level_loop"] = scenes > 1 ? done / (scenes - 1) : 0;
    params["level_random"] = false;
    params["level_type"] = "normal";
    Services::EventAnalytics().Event("level_start", params);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: level_start " + params.dump());
}

// Has no guard: each call adds one finished level to the save, so it must run once per win.
void AnalyticsManager::SendLevelFinish(int levelTime) {
    const int level = LevelNumber();
    Services::ProgressAnalytics().ProgressionEvent(ProgressionStatus::Complete,
                                                   "level " + std::to_string(level));
    // Raised before the report, so that a level's start and finish carry the same level_count:
    // with 4 levels finished earlier, both send 5.
    const int done = Prefs::GetInt(SavedKeys::LevelsComplete, 0) + 1;
    Prefs::SetInt(SavedKeys::LevelsComplete, done);
    Json params = Json::object();
    params["level_number"] = level;
    params["level_count"] = done;
    params["level_diff"] = "easy";
    params["level_random"] = false;
    params["level_type"] = "normal";
    params["result"] = "win";
    params["time"] = levelTime;
    params["progress"] = 100;
    Services::EventAnalytics().Event("level_finish", params);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: level_finish " + params.dump());
}

// Goes to the event service alone, like SendError, and without a guard, so a repeated text is sent
// again.
void AnalyticsManager::SendState(const std::string& error) {
    Json params = Json::object();
    params["Text"] = error;
    Services::EventAnalytics().Event("State", params);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: State " + error);
}

void AnalyticsManager::SendError(const std::string& error) {
    Json params = Json::object();
    params["Text"] = error;
    Services::EventAnalytics().Event("Error", params);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: Error " + error);
}

CAFE_REGISTER(AnalyticsManager) { type.Base<Behaviour>(); }

}  // namespace cafe

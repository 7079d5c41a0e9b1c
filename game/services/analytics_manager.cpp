#include "game/services/analytics_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/services/services.hpp"
#include "engine/store/prefs.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

bool AnalyticsManager::logInConsole = true;

void AnalyticsManager::ConsoleLog(const std::string& message) {
    if (logInConsole) Log::Line(message);
}

void AnalyticsManager::SendBuildingLevel(const std::string& buildingName, int buildingLevel,
                                         const std::string& buildingParam) {
    const std::string param = buildingParam.empty() ? std::string("none") : buildingParam;
    const std::string guard =
        SavedKeys::BuildingLevelGuard(buildingName, buildingLevel, buildingParam);
    if (Prefs::HasKey(guard)) return;
    Prefs::SetInt(guard, 1);
    Services::ProgressAnalytics().ProgressionEvent(
        ProgressionStatus::Complete,
        buildingName + " " + std::to_string(buildingLevel) + "." + param);
    const std::string event = (buildingLevel != 0 ? "build_" : "unlocked_") + buildingName;
    Services::EventAnalytics().Event(event);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: " + event);
}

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

bool AnalyticsManager::SendQuestProgress(const std::string& type, int amount) {
    const std::string guard = SavedKeys::QuestProgressGuard(type, amount);
    if (Prefs::HasKey(guard)) return false;
    Prefs::SetInt(guard, 1);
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
        case AdAction::Request:
        case AdAction::Loaded:
            break;
    }
    return name;
}

void AnalyticsManager::SendAdEvent(AdType adType, AdAction adAction, const std::string& placement,
                                   const std::optional<std::string>& errorCode) {
    const std::string event = AdEventName(adType, adAction);
    const std::string network = Services::Ads().NetworkName();
    Services::ProgressAnalytics().AdEvent(adAction, adType, network, placement);
    Json params = Json::object();
    params["placement"] = placement;
    if (errorCode) {
        std::string key = network;
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        params[key + "_err_code"] = *errorCode;
    }
    Services::EventAnalytics().Event(event, params);
    Services::EventAnalytics().Flush();
    ConsoleLog("analytics: " + event + " " + (errorCode ? *errorCode : placement));
}

CAFE_REGISTER(AnalyticsManager) { type.Base<Behaviour>(); }

}  // namespace cafe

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

CAFE_REGISTER(AnalyticsManager) { type.Base<Behaviour>(); }

}  // namespace cafe

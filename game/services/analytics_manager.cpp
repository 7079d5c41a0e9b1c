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

#pragma once
// AnalyticsManager: the one place the cafe reports to its two analytics services. Each
// report of a progress step is sent once per device: a guard key in the saved store marks it
// as sent. At start it records and sends the first-launch data: the registration day, days in
// the game, the number of starts and the money.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/services/analytics.hpp"

namespace cafe {

class AnalyticsManager : public engine::Behaviour {
  public:
    // Console lines of the reports are written only while this is set.
    static bool logInConsole;

    // Where a "reg_day" that no longer reads as a date is set aside (see Initialize).
    static constexpr const char* kUnreadRegDay = "reg_day_unread";

    void Start() override;
    // Starts the first service, records the first-launch data ("reg_day", "days_in_game",
    // "session_count", "current_soft") and sends it to both services. A "reg_day" that no
    // longer reads as a date is kept under kUnreadRegDay and replaced by the day the saved
    // "days_in_game" points back to, so the start goes on and the count stays continuous.
    static void Initialize();

    // A building reached `buildingLevel` (0: it was made available for purchase). Sent once
    // per name, level and parameter.
    static void SendBuildingLevel(const std::string& buildingName, int buildingLevel,
                                  const std::string& buildingParam);
    // The tutorial `type` entered `stage` (with `action`, empty for the tutorial's stages).
    // Sent once per type, stage and action.
    static void SendTutorProgress(const std::string& type, int stage, const std::string& action);
    // A quest reached its target `amount`. Sent once per quest name (spaces as "_") and
    // amount; true when this is the first report, false when it was sent before.
    static bool SendQuestProgress(const std::string& type, int amount);
    static void ConsoleLog(const std::string& message);
    // A worker of this name was hired (called at every level it gains; only the first call
    // per name sends).
    static void SendHireWorker(const std::string& workerName);
    // A rewarded video (or banner) happening at `placement`; not guarded. `errorCode` goes
    // with a failed show.
    static void SendAdEvent(engine::AdType adType, engine::AdAction adAction,
                            const std::string& placement,
                            const std::optional<std::string>& errorCode = std::nullopt);
    // The event name of an ad happening: "ad_", "rewarded_" for a rewarded video, then the
    // action's suffix ("ad_rewarded_start").
    static std::string AdEventName(engine::AdType adType, engine::AdAction adAction);
    // A step of the game's progress named by the text itself ("game_rated"); sent once.
    static void SendGlobalProgress(const std::string& globalProgress);
    // Banner impressions: count[i] banners seen on screenname[i] at screenposition[i]
    // ("gameplay" and "bottom" when either list is missing).
    static void SendBannerAdEvent(const std::string& placement, const std::vector<int>& count,
                                  const std::vector<std::string>* screenname = nullptr,
                                  const std::vector<std::string>* screenposition = nullptr);
    // Level reports; nothing in the cafe calls them, they send when called.
    static void SendLevelStart();
    static void SendLevelFinish(int levelTime);
    static void SendState(const std::string& error);
    static void SendError(const std::string& error);
};

}  // namespace cafe

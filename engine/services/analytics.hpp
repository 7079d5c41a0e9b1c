#pragma once
// The two analytics clients the game reports to. The first takes progression, design and
// ad events; the second takes named events with parameter maps, buffers them and sends
// them when told to. LocalProgressAnalytics and LocalEventAnalytics record them on the
// machine; real clients implement the same interfaces and are chosen by a setting.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

using Json = nlohmann::json;
class AdService;

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded, Closed };
enum class AdType { RewardedVideo, Banner, Interstitial };

const char* ProgressionStatusName(ProgressionStatus status);
const char* AdActionName(AdAction action);
const char* AdTypeName(AdType type);

class ProgressAnalyticsService {
  public:
    virtual ~ProgressAnalyticsService() = default;
    virtual void Initialize() = 0;
    // Reports the revenue of every advert the mediation shows from now on.
    virtual void ListenToImpressions(AdService& ads) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& id) = 0;
    virtual void DesignEvent(const std::string& id) = 0;
    virtual void AdEvent(AdAction action, AdType type, const std::string& network,
                         const std::string& placement) = 0;
};

class EventAnalyticsService {
  public:
    virtual ~EventAnalyticsService() = default;
    // `params` is an object whose values are texts, whole numbers, booleans or nested objects.
    virtual void Event(const std::string& name, const Json& params = Json::object()) = 0;
    // Sends what is buffered at once.
    virtual void Flush() = 0;
};

}  // namespace engine

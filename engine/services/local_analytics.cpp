/*
 * Turns the calls of both analytics interfaces into records of the shared AnalyticsLog base, which
 * stores and writes them. Each call picks a kind, uses the id, event name or placement as the
 * record's name, and puts the rest into its fields. Ad revenue arrives differently, through a
 * handler subscribed to the ad client's impressions. The event client also counts events between
 * flushes, though nothing is held back: each is recorded at once.
 */
#include "engine/services/local_analytics.hpp"

#include "engine/core/log.hpp"
#include "engine/services/ad_service.hpp"

namespace engine {

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "?";
}

const char* AdActionName(AdAction action) {
    switch (action) {
        case AdAction::Clicked:
            return "Clicked";
        case AdAction::Show:
            return "Show";
        case AdAction::FailedShow:
            return "FailedShow";
        case AdAction::RewardReceived:
            return "RewardReceived";
        case AdAction::Request:
            return "Request";
        case AdAction::Loaded:
            return "Loaded";
        case AdAction::Closed:
            return "Closed";
    }
    return "?";
}

const char* AdTypeName(AdType type) {
    switch (type) {
        case AdType::RewardedVideo:
            return "RewardedVideo";
        case AdType::Banner:
            return "Banner";
        case AdType::Interstitial:
            return "Interstitial";
    }
    return "?";
}

LocalProgressAnalytics::LocalProgressAnalytics(const std::filesystem::path& file)
    : AnalyticsLog("progress", file) {}

void LocalProgressAnalytics::Initialize() { Record("initialize", ""); }

void LocalProgressAnalytics::ListenToImpressions(AdService& ads) {
    // The handler holds `this` as a plain pointer, so it must check `alive` before using it. The
    // weak pointer expires when this client is destroyed and its `alive_` goes with it; capturing
    // the shared pointer instead would keep the flag alive and defeat the check.
    ads.impressionData.Subscribe(
        [this, alive = std::weak_ptr<bool>(alive_)](const ImpressionData& d) {
            if (alive.expired()) return;
            // Named by placement like the records of AdEvent, so Count for a placement adds up
            // both kinds.
            Record("impression", d.placement,
                   {{"adUnit", d.adUnit}, {"adNetwork", d.adNetwork}, {"revenue", d.revenue}});
        });
}

void LocalProgressAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& id) {
    Record("progression", id, {{"status", ProgressionStatusName(status)}});
}

void LocalProgressAnalytics::DesignEvent(const std::string& id) { Record("design", id); }

void LocalProgressAnalytics::AdEvent(AdAction action, AdType type, const std::string& network,
                                     const std::string& placement) {
    Record("ad", placement,
           {{"action", AdActionName(action)}, {"type", AdTypeName(type)}, {"network", network}});
}

LocalEventAnalytics::LocalEventAnalytics(const std::filesystem::path& file)
    : AnalyticsLog("events", file) {}

void LocalEventAnalytics::Event(const std::string& name, const Json& params) {
    // Only a warning: the event is still recorded with the parameters as given.
    if (!params.is_object())
        Log::Warning("analytics: the parameters of '" + name + "' are not a map");
    Record("event", name, {{"params", params}});
    ++unflushed_;
}

void LocalEventAnalytics::Flush() {
    // Recorded before the reset so that it carries the count: two events and a flush write 2, and
    // another flush straight after writes 0.
    Record("flush", "", {{"events", unflushed_}});
    unflushed_ = 0;
    ++flushes_;
}

}  // namespace engine

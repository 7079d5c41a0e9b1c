#pragma once
// The two analytics clients recorded on the machine rather than sent: every call becomes
// one AnalyticsEvent in memory and one line in the analytics file.
#include <memory>

#include "engine/services/analytics.hpp"
#include "engine/services/analytics_log.hpp"

namespace engine {

class LocalProgressAnalytics : public ProgressAnalyticsService, public AnalyticsLog {
  public:
    explicit LocalProgressAnalytics(const std::filesystem::path& file = {});

    void Initialize() override;
    void ListenToImpressions(AdService& ads) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& id) override;
    void DesignEvent(const std::string& id) override;
    void AdEvent(AdAction action, AdType type, const std::string& network,
                 const std::string& placement) override;

  private:
    // Handlers left in an ad client that outlives this client find it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class LocalEventAnalytics : public EventAnalyticsService, public AnalyticsLog {
  public:
    explicit LocalEventAnalytics(const std::filesystem::path& file = {});

    void Event(const std::string& name, const Json& params = Json::object()) override;
    void Flush() override;
    // Events recorded since the last flush.
    int unflushed() const { return unflushed_; }
    int flushes() const { return flushes_; }

  private:
    int unflushed_ = 0;
    int flushes_ = 0;
};

}  // namespace engine

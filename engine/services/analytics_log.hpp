#pragma once
// What the local analytics clients sent: kept in memory for tests and scripts, and appended
// as one JSON object a line to a file beside the save, so a run can be read afterwards.
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

struct AnalyticsEvent {
    std::string service;  // "progress" or "events"
    std::string
        kind;  // "initialize", "progression", "design", "ad", "impression", "event", "flush"
    std::string name;  // the id, the event name or the placement; empty for a flush
    nlohmann::json fields = nlohmann::json::object();  // the rest, with "realtime"
    // The event as its line in the file.
    nlohmann::json ToJson() const;
};

class AnalyticsLog {
  public:
    // No file when `file` is empty.
    AnalyticsLog(std::string service, const std::filesystem::path& file);
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    const std::vector<AnalyticsEvent>& Sent() const { return sent_; }
    // The events of this name sent so far.
    int Count(const std::string& name) const;
    // Whether an event of this name was sent since the last check for that name (for the
    // first check: at all). Each name has its own cursor.
    bool SentSinceLastCheck(const std::string& name);
    void ClearSent();

  protected:
    void Record(std::string kind, std::string name,
                nlohmann::json fields = nlohmann::json::object());

  private:
    std::string service_;
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool writeFailed_ = false;
    std::vector<AnalyticsEvent> sent_;
    std::map<std::string, std::size_t> cursors_;
};

}  // namespace engine

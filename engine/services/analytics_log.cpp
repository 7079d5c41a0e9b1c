/*
 * Keeps each recorded event in a vector and, when a path was given, appends it to a file as a line
 * of JSON. Everything enters through Record, which stamps the event, writes its line and then
 * stores it for Count and SentSinceLastCheck to search. A file that cannot be opened or written
 * costs only its lines, since the events still reach memory.
 */
#include "engine/services/analytics_log.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/time.hpp"

namespace engine {

namespace fs = std::filesystem;

nlohmann::json AnalyticsEvent::ToJson() const {
    // The three fixed keys are set after the copy, so they win over entries of the same name in
    // `fields`.
    nlohmann::json j = fields;
    j["service"] = service;
    j["kind"] = kind;
    j["name"] = name;
    return j;
}

AnalyticsLog::AnalyticsLog(std::string service, const fs::path& file)
    : service_(std::move(service)), path_(file) {
    if (path_.empty()) return;
    // The error code keeps a failure from throwing; a folder that cannot be used shows up as a
    // failed fopen below.
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_) {
        writeFailed_ = true;
        std::fprintf(stderr, "analytics: cannot write %s (%s); events are kept in memory only\n",
                     path_.c_str(), std::strerror(errno));
    }
}

AnalyticsLog::~AnalyticsLog() {
    if (file_) std::fclose(file_);
}

void AnalyticsLog::Record(std::string kind, std::string name, nlohmann::json fields) {
    AnalyticsEvent e{service_, std::move(kind), std::move(name), std::move(fields)};
    e.fields["realtime"] = Time::realtimeSinceStartup();
    if (file_) {
        // Texts that are not valid UTF-8 are written with replacement characters, not refused.
        const std::string line =
            e.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        // Flushing after each line lets a reader see the event at once. Only the first failure is
        // reported, but later events are still tried.
        if ((std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0) && !writeFailed_) {
            writeFailed_ = true;
            std::fprintf(stderr,
                         "analytics: writing %s failed (%s); later events may be missing from it\n",
                         path_.c_str(), std::strerror(errno));
        }
    }
    sent_.push_back(std::move(e));
}

int AnalyticsLog::Count(const std::string& name) const {
    int n = 0;
    for (const AnalyticsEvent& e : sent_) n += e.name == name;
    return n;
}

bool AnalyticsLog::SentSinceLastCheck(const std::string& name) {
    // A name not checked before gets a cursor of 0, so its first check searches the whole list.
    std::size_t& cursor = cursors_[name];
    bool found = false;
    for (std::size_t i = cursor; i < sent_.size() && !found; ++i) found = sent_[i].name == name;
    // Moves to the end even when a match came early: after two events of one name, the first check
    // is true and the second false.
    cursor = sent_.size();
    return found;
}

void AnalyticsLog::ClearSent() {
    sent_.clear();
    // Cursors are indexes into `sent_`; an old cursor of 5 would skip the first five new events.
    cursors_.clear();
}

}  // namespace engine

// The script's commands for the platform services: the simulated rewarded video and the
// events the local analytics clients recorded.
#include <fmt/format.h>

#include "app/script.hpp"
#include "app/script_target.hpp"
#include "engine/services/analytics_log.hpp"
#include "engine/services/local_ads.hpp"
#include "engine/services/services.hpp"

namespace cafe::app {

namespace {

// Services::Ads() hands out the general interface, so the cast is what tells whether the simulated
// client is behind it. With another client the script line fails here, before anything is changed.
engine::LocalAds& LocalAdsClient() {
    auto* ads = dynamic_cast<engine::LocalAds*>(&engine::Services::Ads());
    if (!ads) throw ScriptError("the ads client in use is not the local one");
    return *ads;
}

// One local client is enough to go on with. The error is raised only when neither service is
// backed by an AnalyticsLog.
std::vector<engine::AnalyticsLog*> AnalyticsLogs() {
    std::vector<engine::AnalyticsLog*> logs;
    if (auto* p = dynamic_cast<engine::AnalyticsLog*>(&engine::Services::ProgressAnalytics()))
        logs.push_back(p);
    if (auto* e = dynamic_cast<engine::AnalyticsLog*>(&engine::Services::EventAnalytics()))
        logs.push_back(e);
    if (logs.empty()) throw ScriptError("the analytics clients in use are not the local ones");
    return logs;
}

// The names of the last few events, for a failed expectation to show what did arrive.
std::string RecentNames(const std::vector<engine::AnalyticsLog*>& logs) {
    constexpr std::size_t kShown = 8;
    std::string out;
    for (auto* log : logs) {
        const auto& sent = log->Sent();
        // The limit holds for each log separately: with 10 events sent, from is 2 and the loop
        // covers entries 2 to 9. Entries without a name are skipped but still use up a place among
        // the eight.
        const std::size_t from = sent.size() > kShown ? sent.size() - kShown : 0;
        for (std::size_t i = from; i < sent.size(); ++i) {
            if (sent[i].name.empty()) continue;
            out += (out.empty() ? "" : ", ") + sent[i].service + ":" + sent[i].name;
        }
    }
    return out.empty() ? "none" : out;
}

}  // namespace

void ScriptRunner::Ads(const Line& line) {
    const char* usage = "ads available on|off, or ads finish reward|close|fail";
    Need(line, 3, 3, usage);
    engine::LocalAds& ads = LocalAdsClient();
    const std::string_view what = line.Arg(1), how = line.Arg(2);
    if (what == "available" && (how == "on" || how == "off")) {
        ads.SetAvailable(how == "on");
        return;
    }
    if (what != "finish") throw ScriptError(fmt::format("usage: {}", usage));
    engine::AdOutcome outcome;
    if (how == "reward")
        outcome = engine::AdOutcome::Reward;
    else if (how == "close")
        outcome = engine::AdOutcome::Close;
    else if (how == "fail")
        outcome = engine::AdOutcome::Fail;
    else
        throw ScriptError(fmt::format("usage: {}", usage));
    // Tested after the outcome word is parsed, so a misspelt word gets the usage text even when no
    // video is playing.
    if (!ads.playing()) throw ScriptError("ads finish: no video is playing");
    ads.Finish(outcome);
}

void ScriptRunner::Analytics(const Line& line) {
    if (line.count() < 3 || line.Arg(1) != "expect")
        throw ScriptError("usage: analytics expect NAME");
    // Counted before the check, so an expectation that fails is counted as well.
    ++expectations_;
    const std::string name(line.Rest(2));
    // Every client's cursor moves, so the next check starts from here for both.
    bool sent = false;
    const std::vector<engine::AnalyticsLog*> logs = AnalyticsLogs();
    // The call stands to the left of ||, because short-circuiting would otherwise skip the second
    // log once the first had the event, and leave its cursor behind.
    for (auto* log : logs) sent = log->SentSinceLastCheck(name) || sent;
    auto last = analyticsChecked_.find(name);
    // The text is built before the entry is overwritten below; otherwise the message would name
    // the current line as the start of the span.
    const std::string since =
        last == analyticsChecked_.end() ? "the start" : fmt::format("line {}", last->second);
    analyticsChecked_[name] = line.number;
    if (!sent)
        throw ScriptError(
            fmt::format("expected an analytics event '{}' since {}, got none (last sent: {})", name,
                        since, RecentNames(logs)));
}

}  // namespace cafe::app

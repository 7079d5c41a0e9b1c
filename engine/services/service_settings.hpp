#pragma once
// Which client serves each platform service, and how the local ones behave. Read from
// `services.json` in the save folder, then from environment variables, which win:
//
//   field in services.json   environment variable        default
//   ads                      CAFE_ADS                     "local"
//   progressAnalytics        CAFE_PROGRESS_ANALYTICS      "local"
//   eventAnalytics           CAFE_EVENT_ANALYTICS         "local"
//   review                   CAFE_REVIEW                  "local"
//   haptics                  CAFE_HAPTICS                 "local"
//   adAppKey                 CAFE_AD_APP_KEY              "" (the mediation's application key)
//   adNetworkName            CAFE_AD_NETWORK              "local"
//   adsAvailable             CAFE_ADS_AVAILABLE           true  (a rewarded video is loaded)
//   adVideoSeconds           CAFE_AD_VIDEO_SECONDS        30    (real seconds a video plays)
//   bannerLoadSeconds        CAFE_AD_BANNER_SECONDS       1
//   adRewardName             CAFE_AD_REWARD_NAME          "reward"
//   adRewardAmount           CAFE_AD_REWARD_AMOUNT        1
//   adImpressionRevenue      CAFE_AD_REVENUE              0.01  (per shown advert)
//   analyticsFile            CAFE_ANALYTICS_FILE          named after the save: save.db logs to
//                                                         "save.analytics.jsonl" (a relative path
//                                                         is in the save folder);
//                                                         empty: events kept in memory only
//   reviewAvailable          CAFE_REVIEW_AVAILABLE        true
//
// Booleans are true/false (or 1/0, yes/no, on/off in the environment).
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct ServiceSettings {
    std::string ads = "local";
    std::string progressAnalytics = "local";
    std::string eventAnalytics = "local";
    std::string review = "local";
    std::string haptics = "local";

    std::string adAppKey;
    std::string adNetworkName = "local";
    bool adsAvailable = true;
    double adVideoSeconds = 30;
    double bannerLoadSeconds = 1;
    std::string adRewardName = "reward";
    int adRewardAmount = 1;
    double adImpressionRevenue = 0.01;

    std::string analyticsFile;  // empty: none; Load starts from the name it is given
    bool reviewAvailable = true;

    // The settings for a save in `saveFolder`: defaults (the analytics log `analyticsFile`,
    // in that folder), then the folder's services.json if there is one, then the environment.
    // Each problem is reported on standard error and leaves that field as it was.
    static ServiceSettings Load(const std::filesystem::path& saveFolder,
                                const std::string& analyticsFile = "analytics.jsonl");

    // Each returns the problems found, one line each, naming the file or variable and field.
    std::vector<std::string> ApplyFile(const std::filesystem::path& file);
    std::vector<std::string> ApplyEnvironment();
};

}  // namespace engine

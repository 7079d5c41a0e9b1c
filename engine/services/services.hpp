#pragma once
// The one place that holds the platform clients the game talks to: ad mediation, the two
// analytics clients, in-app review and haptics. Each is chosen by name from the settings
// ("local" is built in; a real client registers under its own name), so the game never
// names an implementation. Until Configure, local clients with default settings serve.
#include <functional>
#include <memory>
#include <string>

#include "engine/services/ad_service.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/haptics.hpp"
#include "engine/services/review.hpp"
#include "engine/services/service_settings.hpp"

namespace engine {

class Engine;

class Services {
  public:
    template <class S>
    using Factory = std::function<std::unique_ptr<S>(const ServiceSettings&)>;

    static AdService& Ads();
    static ProgressAnalyticsService& ProgressAnalytics();
    static EventAnalyticsService& EventAnalytics();
    static ReviewService& Review();
    static HapticsService& Haptics();
    static const ServiceSettings& Settings();

    // Replaces every client by the one the settings name. A name with no client falls back
    // to the local one, with a line on standard error. Subscriptions to the old clients'
    // events are gone with them, so this belongs before the first scene.
    static void Configure(const ServiceSettings& settings);

    // Replaces one client (a test double, or a client the application made itself).
    static void Install(std::unique_ptr<AdService> client);
    static void Install(std::unique_ptr<ProgressAnalyticsService> client);
    static void Install(std::unique_ptr<EventAnalyticsService> client);
    static void Install(std::unique_ptr<ReviewService> client);
    static void Install(std::unique_ptr<HapticsService> client);

    // Makes a client known by name, for the settings to choose.
    static void RegisterAds(const std::string& name, Factory<AdService> make);
    static void RegisterProgressAnalytics(const std::string& name,
                                          Factory<ProgressAnalyticsService> make);
    static void RegisterEventAnalytics(const std::string& name,
                                       Factory<EventAnalyticsService> make);
    static void RegisterReview(const std::string& name, Factory<ReviewService> make);
    static void RegisterHaptics(const std::string& name, Factory<HapticsService> make);

    // Raises the clients' events at the start of each of the engine's frames, with the real
    // time that passed (the simulated real time in a run with a fixed frame time). Only the
    // engine attached last drives them.
    static void AttachTo(Engine& engine);
    static void Update(double realSeconds);

    // Fresh local clients with default settings, detached from any engine (tests).
    // Registered names are kept.
    static void Reset();
};

}  // namespace engine

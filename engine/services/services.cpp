/*
 * Keeps one client per service in a single process-wide State and hands out references to them. A
 * getter asks its Slot, which returns the client in use or makes one with the factory registered
 * under the name in the settings. Registering only adds a factory, so it must come before the
 * Configure or first getter that is to use it, while Install fills the slot directly. AttachTo
 * ties an engine's frames to Update, which passes real time to the ads and review clients.
 */
#include "engine/services/services.hpp"

#include <cstdio>
#include <map>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/services/local_ads.hpp"
#include "engine/services/local_analytics.hpp"

namespace engine {

namespace {

// One kind of client: the one in use and the ones the settings may name.
template <class S>
struct Slot {
    const char* kind;
    // A pointer to member, so the name is read from whichever settings Make is given.
    std::string ServiceSettings::*setting;
    std::map<std::string, Services::Factory<S>> factories;
    std::unique_ptr<S> client;

    // The reference is good only until Configure, Install or Reset replaces or drops the client.
    S& Get(const ServiceSettings& settings) {
        if (!client) client = Make(settings);
        return *client;
    }

    std::unique_ptr<S> Make(const ServiceSettings& settings) {
        const std::string& name = settings.*setting;
        auto it = factories.find(name);
        // An unregistered name and a factory that returns null both end in the message below.
        if (it != factories.end())
            if (std::unique_ptr<S> made = it->second(settings)) return made;
        std::fprintf(stderr,
                     "services: no %s client named '%s' could be made; using the local one\n", kind,
                     name.c_str());
        // The constructor of State registers "local" in every slot, so at() finds it. The result
        // is not checked: a factory registered as "local" must return a client.
        return factories.at("local")(settings);
    }
};

struct State {
    ServiceSettings settings;
    Slot<AdService> ads{"ads", &ServiceSettings::ads, {}, {}};
    Slot<ProgressAnalyticsService> progress{
        "progress analytics", &ServiceSettings::progressAnalytics, {}, {}};
    Slot<EventAnalyticsService> events{"event analytics", &ServiceSettings::eventAnalytics, {}, {}};
    Slot<ReviewService> review{"review", &ServiceSettings::review, {}, {}};
    Slot<HapticsService> haptics{"haptics", &ServiceSettings::haptics, {}, {}};
    // The hook of the engine attached last holds this; earlier hooks find it gone.
    std::shared_ptr<double> lastRealtime;

    State() {
        ads.factories["local"] = [](const ServiceSettings& s) {
            return std::make_unique<LocalAds>(s);
        };
        progress.factories["local"] = [](const ServiceSettings& s) {
            return std::make_unique<LocalProgressAnalytics>(s.analyticsFile);
        };
        events.factories["local"] = [](const ServiceSettings& s) {
            return std::make_unique<LocalEventAnalytics>(s.analyticsFile);
        };
        review.factories["local"] = [](const ServiceSettings& s) {
            return std::make_unique<LocalReview>(s.reviewAvailable);
        };
        haptics.factories["local"] = [](const ServiceSettings&) {
            return std::make_unique<LocalHaptics>();
        };
    }

    // Factories and settings stay, so the next Get makes a client from whatever the settings then
    // hold.
    void DropClients() {
        // The analytics may listen to the ads, so they go first.
        progress.client.reset();
        events.client.reset();
        ads.client.reset();
        review.client.reset();
        haptics.client.reset();
    }
    ~State() { DropClients(); }
};

State& state() {
    // Built on first use, so a registration from another file's static initialiser finds it ready.
    static State s;
    return s;
}

}  // namespace

AdService& Services::Ads() { return state().ads.Get(state().settings); }
ProgressAnalyticsService& Services::ProgressAnalytics() {
    return state().progress.Get(state().settings);
}
EventAnalyticsService& Services::EventAnalytics() { return state().events.Get(state().settings); }
ReviewService& Services::Review() { return state().review.Get(state().settings); }
HapticsService& Services::Haptics() { return state().haptics.Get(state().settings); }
const ServiceSettings& Services::Settings() { return state().settings; }

void Services::Configure(const ServiceSettings& settings) {
    State& s = state();
    // With the slots emptied first, the getters below must make new clients, and no old client
    // lives beside its replacement.
    s.DropClients();
    s.settings = settings;
    // Made now, so that a client that cannot be made is reported at start-up.
    Ads();
    ProgressAnalytics();
    EventAnalytics();
    Review();
    Haptics();
}

// Takes ownership and destroys the old client at once. Installing null empties the slot, so the
// next getter makes a client from the settings.
void Services::Install(std::unique_ptr<AdService> client) {
    state().ads.client = std::move(client);
}
void Services::Install(std::unique_ptr<ProgressAnalyticsService> client) {
    state().progress.client = std::move(client);
}
void Services::Install(std::unique_ptr<EventAnalyticsService> client) {
    state().events.client = std::move(client);
}
void Services::Install(std::unique_ptr<ReviewService> client) {
    state().review.client = std::move(client);
}
void Services::Install(std::unique_ptr<HapticsService> client) {
    state().haptics.client = std::move(client);
}

// A repeated name replaces the earlier factory, but a client already made stays in use.
void Services::RegisterAds(const std::string& name, Factory<AdService> make) {
    state().ads.factories[name] = std::move(make);
}
void Services::RegisterProgressAnalytics(const std::string& name,
                                         Factory<ProgressAnalyticsService> make) {
    state().progress.factories[name] = std::move(make);
}
void Services::RegisterEventAnalytics(const std::string& name,
                                      Factory<EventAnalyticsService> make) {
    state().events.factories[name] = std::move(make);
}
void Services::RegisterReview(const std::string& name, Factory<ReviewService> make) {
    state().review.factories[name] = std::move(make);
}
void Services::RegisterHaptics(const std::string& name, Factory<HapticsService> make) {
    state().haptics.factories[name] = std::move(make);
}

void Services::AttachTo(Engine& engine) {
    auto last = std::make_shared<double>(engine.clock().realtime);
    state().lastRealtime = last;
    // The hook holds a weak pointer because a shared one would keep an earlier engine driving the
    // clients too.
    engine.AddFrameStartHook([weak = std::weak_ptr<double>(last)] {
        std::shared_ptr<double> last = weak.lock();
        if (!last) return;
        const double now = Time::realtimeSinceStartup();
        // Attached at 10.0, a frame at 10.5 passes 0.5. If the clock then reads 2.0, the -8.5
        // becomes 0, and a frame at 2.5 passes 0.5 again.
        const double passed = now - *last;
        *last = now;
        Update(passed > 0 ? passed : 0);
    });
}

// Looks at the slots directly, so a frame never creates a client.
void Services::Update(double realSeconds) {
    State& s = state();
    if (s.ads.client) s.ads.client->Update(realSeconds);
    if (s.review.client) s.review.client->Update(realSeconds);
}

// Dropping lastRealtime silences the hook left in the engine; AttachTo must be called again for
// frames to drive Update.
void Services::Reset() {
    State& s = state();
    s.DropClients();
    s.settings = ServiceSettings{};
    s.lastRealtime.reset();
}

}  // namespace engine

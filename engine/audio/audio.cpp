/*
 * Holds one mixer and one device for the whole process, made on first use. An attached engine's
 * frame-start hook measures the real time passed and gives it to Update, which has the device pull
 * that much from the mixer. The pause flag is read from the mixer and passed on to each new
 * device.
 */
#include "engine/audio/audio.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

struct State {
    std::unique_ptr<Mixer> mixer = std::make_unique<Mixer>();
    std::unique_ptr<AudioDevice> device = std::make_unique<NullDevice>();
    // The hook of the engine attached last holds this; earlier hooks find it gone.
    std::shared_ptr<double> lastRealtime;

    // A recording device listens to the mixer: it goes first.
    ~State() { device.reset(); }
};

State& state() {
    static State s;
    return s;
}

}  // namespace

Mixer& Audio::mixer() { return *state().mixer; }
AudioDevice& Audio::device() { return *state().device; }

bool Audio::OpenSystemDevice(std::string* reason) {
    std::unique_ptr<AudioDevice> opened = OpenSystemAudioDevice(reason);
    // The current device is replaced only once the new one has opened, so a failure changes
    // nothing.
    if (!opened) return false;
    opened->SetPaused(paused());
    state().device = std::move(opened);
    return true;
}

void Audio::Install(std::unique_ptr<AudioDevice> device) {
    State& s = state();
    s.device.reset();
    s.device = device ? std::move(device) : std::make_unique<NullDevice>();
    s.device->SetPaused(paused());
}

void Audio::SetPaused(bool paused) {
    State& s = state();
    s.mixer->SetPaused(paused);
    s.device->SetPaused(paused);
}

bool Audio::paused() { return state().mixer->paused(); }

void Audio::AttachTo(Engine& engine) {
    auto last = std::make_shared<double>(engine.clock().realtime);
    state().lastRealtime = last;
    // State holds the only lasting owner of this time, so a later AttachTo or Reset turns this
    // hook into a no-op and two engines never pump at once.
    engine.AddFrameStartHook([weak = std::weak_ptr<double>(last)] {
        std::shared_ptr<double> last = weak.lock();
        if (!last) return;
        const double now = Time::realtimeSinceStartup();
        const double passed = now - *last;
        *last = now;
        Update(passed > 0 ? passed : 0);
    });
}

void Audio::Update(double realSeconds) {
    State& s = state();
    s.device->Pump(*s.mixer, realSeconds);
}

void Audio::Reset() {
    State& s = state();
    // A recording device unsubscribes from its mixer when destroyed, so it must go before that
    // mixer is replaced.
    s.device.reset();
    s.mixer = std::make_unique<Mixer>();
    s.device = std::make_unique<NullDevice>();
    s.lastRealtime.reset();
}

}  // namespace engine

/*
 * Turns real time into whole sample frames and drives the mixer with them. The null device only
 * advances the mixer; the recording device renders the sound to measure peaks and logs each start
 * the mixer announces.
 */
#include "engine/audio/audio_device.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

int SampleClock::Take(double seconds) {
    // Written as a negation so that NaN also gives 0 frames; the carry is kept.
    if (!(seconds > 0) || !std::isfinite(seconds)) return 0;
    // A long stall (a breakpoint, a slow load) is not made up for with minutes of mixing.
    const double wanted = std::min(seconds, 1.0) * Mixer::kRate + carry_;
    // If 10.6 frames are due, 10 are taken and 0.6 is carried to the next call, so rounding does
    // not build up into drift.
    const double whole = std::floor(wanted);
    carry_ = wanted - whole;
    return static_cast<int>(whole);
}

void NullDevice::Pump(Mixer& mixer, double realSeconds) { mixer.Advance(clock_.Take(realSeconds)); }

RecordingDevice::RecordingDevice(Mixer& mixer) : mixer_(&mixer) {
    subscription_ = mixer.started.Subscribe([this](const Mixer::Started& s) {
        played_.push_back({s.name, s.bus, s.pitch, s.at});
    });
}

// The subscription captures `this`, so it must end here, while the mixer still exists.
RecordingDevice::~RecordingDevice() { mixer_->started.Unsubscribe(subscription_); }

void RecordingDevice::Pump(Mixer& mixer, double realSeconds) {
    const int frames = clock_.Take(realSeconds);
    buffer_.resize(static_cast<std::size_t>(std::max(frames, 0)));
    mixer.Render(buffer_.data(), frames);
    lastPeak_ = 0;
    for (float x : buffer_) lastPeak_ = std::max(lastPeak_, std::fabs(x));
    peak_ = std::max(peak_, lastPeak_);
    seconds_ += static_cast<double>(frames) / Mixer::kRate;
}

int RecordingDevice::Count(const std::string& name) const {
    return static_cast<int>(std::count_if(played_.begin(), played_.end(),
                                          [&name](const Played& p) { return p.name == name; }));
}

std::vector<float> RecordingDevice::Pitches(const std::string& name) const {
    std::vector<float> out;
    for (const Played& p : played_)
        if (p.name == name) out.push_back(p.pitch);
    return out;
}

// seconds_ and the clock's carried fraction run on.
void RecordingDevice::Clear() {
    played_.clear();
    peak_ = lastPeak_ = 0;
}

}  // namespace engine

#pragma once
// AudioDevice: where the mixer's stream goes. The engine pumps it once a frame with the real
// time that passed; a device that plays (OpenAL) tops its queue up from the mixer, the null
// device only moves the mixer's clock on, so that sounds end when they would have been heard
// to end. RecordingDevice is the null device of the tests: it mixes, keeps every voice that
// started and how loud the mix was.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer.hpp"

namespace engine {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual std::string name() const = 0;
    // Once a frame, `realSeconds` after the last.
    virtual void Pump(Mixer& mixer, double realSeconds) = 0;
    // The game paused or resumed: a device with sound queued holds it at once.
    virtual void SetPaused(bool /*paused*/) {}
    // Something can be heard from it.
    virtual bool audible() const { return false; }
};

// Samples of the mixer's rate in `seconds`, with the fraction carried to the next call.
class SampleClock {
  public:
    int Take(double seconds);

  private:
    double carry_ = 0;
};

class NullDevice : public AudioDevice {
  public:
    std::string name() const override { return "none"; }
    void Pump(Mixer& mixer, double realSeconds) override;

  private:
    SampleClock clock_;
};

class RecordingDevice : public AudioDevice {
  public:
    struct Played {
        std::string name;
        Bus bus;
        float pitch;
        double at;
    };
    explicit RecordingDevice(Mixer& mixer);
    ~RecordingDevice() override;
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    std::string name() const override { return "recording"; }
    void Pump(Mixer& mixer, double realSeconds) override;

    const std::vector<Played>& played() const { return played_; }
    int Count(const std::string& name) const;
    // The pitches the sound was started with, in order.
    std::vector<float> Pitches(const std::string& name) const;
    // The loudest sample mixed since the last Clear.
    float peak() const { return peak_; }
    // The loudest sample of the last pump.
    float lastPeak() const { return lastPeak_; }
    // Seconds of sound mixed (silence of a paused mixer included).
    double seconds() const { return seconds_; }
    void Clear();

  private:
    Mixer* mixer_;
    int subscription_;
    SampleClock clock_;
    std::vector<float> buffer_;
    std::vector<Played> played_;
    float peak_ = 0;
    float lastPeak_ = 0;
    double seconds_ = 0;
};

// The system's own device through OpenAL; null, with the reason in `error`, where there is
// none (no device on the machine, or a build without OpenAL).
std::unique_ptr<AudioDevice> OpenSystemAudioDevice(std::string* error);

}  // namespace engine

#pragma once
// Mixer: the voices that play at one moment, mixed into one mono stream for the sound device.
// Each sound keeps its own cap (voices at once) and gap (seconds between starts); each bus
// (sounds, music) is switched on and off as the player's settings say; a paused mixer keeps
// its voices where they are and is silent. Its clock is the sound played so far, so it stands
// while the game is paused.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/sound.hpp"
#include "engine/services/signal.hpp"

namespace engine {

class Mixer {
  public:
    static constexpr int kRate = 22050;  // samples per second, of every sound and the mix
    using SoundId = int;                 // -1: no sound
    struct Started {
        const std::string& name;
        Bus bus;
        float pitch;
        float gain;
        double at;  // the mixer's clock
    };

    // Adds a sound, or replaces the one of the same name (whose voices stop); its id.
    SoundId Add(Sound sound);
    SoundId Find(std::string_view name) const;
    const Sound* sound(SoundId id) const;
    int soundCount() const { return static_cast<int>(sounds_.size()); }

    // Starts a voice: `pitch` 2 plays an octave higher (and twice as fast). Nothing starts,
    // and false is returned, while the mixer is paused or the sound's bus is off, for an
    // unknown sound, and when the sound's cap or gap holds it back.
    bool Play(SoundId id, float pitch = 1.0f, float gain = 1.0f);
    bool Play(std::string_view name, float pitch = 1.0f, float gain = 1.0f);
    void Stop(SoundId id);
    void StopAll();

    // A bus switched off stops its voices and starts none until it is on again.
    void SetBusOn(Bus bus, bool on);
    bool busOn(Bus bus) const { return busOn_[Index(bus)]; }
    void SetBusGain(Bus bus, float gain) { busGain_[Index(bus)] = gain; }
    float busGain(Bus bus) const { return busGain_[Index(bus)]; }
    // Paused: the voices keep their places, nothing is heard or started, the clock stands.
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    int voices() const { return static_cast<int>(voices_.size()); }
    int Voices(SoundId id) const;
    int Voices(Bus bus) const;
    double time() const { return static_cast<double>(frames_) / kRate; }

    // The next `frames` samples of the mix in `out`; silence while paused.
    void Render(float* out, int frames);
    // The clock and the voices moved on by `frames` samples unmixed (a device nobody hears).
    void Advance(int frames);

    // Raised for every voice that starts.
    Signal<const Started&> started;

  private:
    struct Voice {
        SoundId sound;
        double position;  // in samples of the sound
        float step;       // samples of the sound per sample of the mix
        float gain;
    };
    static int Index(Bus bus) { return bus == Bus::Music ? 1 : 0; }
    // Moves a voice on by `frames`; false once a one-shot voice has played to its end.
    bool Move(Voice& voice, int frames) const;

    std::vector<Sound> sounds_;
    std::vector<double> lastStart_;  // per sound, on the mixer's clock
    std::vector<Voice> voices_;
    bool busOn_[2] = {true, true};
    float busGain_[2] = {1.0f, 1.0f};
    bool paused_ = false;
    std::int64_t frames_ = 0;
};

}  // namespace engine

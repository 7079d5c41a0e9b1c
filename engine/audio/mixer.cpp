/*
 * Mixes sounds by stepping a read position through each voice's samples and adding the results
 * into one mono buffer. Play turns a sound into a voice if pause, bus, cap and gap allow it.
 * Render reads the voices from their places, then leaves it to Advance to move them, drop the
 * finished ones and count the clock. Voices name their sound by its index, so sounds_ and
 * lastStart_ grow together and an id stays good once given.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

const char* BusName(Bus bus) { return bus == Bus::Music ? "music" : "sounds"; }

double Sound::seconds() const { return static_cast<double>(samples.size()) / Mixer::kRate; }

namespace {
// Loud moments are rounded off instead of clipped: a few sounds at once stay a chord.
float SoftLimit(float x) {
    // The cubic meets the limit without a corner: at 1.5 it gives 1.5 - 3.375 * 4/27 = 1.0, with a
    // slope of zero.
    if (x >= 1.5f) return 1.0f;
    if (x <= -1.5f) return -1.0f;
    return x - x * x * x * (4.0f / 27.0f);
}
}  // namespace

Mixer::SoundId Mixer::Add(Sound sound) {
    const SoundId existing = Find(sound.name);
    if (existing >= 0) {
        // The old voices hold places in the old samples, so they go before the samples do.
        // lastStart_ is left alone: the gap still counts from the old sound's last start.
        Stop(existing);
        sounds_[static_cast<std::size_t>(existing)] = std::move(sound);
        return existing;
    }
    sounds_.push_back(std::move(sound));
    // Infinitely long ago, so the first Play passes the gap test whatever the clock says.
    lastStart_.push_back(-std::numeric_limits<double>::infinity());
    return static_cast<SoundId>(sounds_.size() - 1);
}

Mixer::SoundId Mixer::Find(std::string_view name) const {
    for (std::size_t i = 0; i < sounds_.size(); ++i)
        if (sounds_[i].name == name) return static_cast<SoundId>(i);
    return -1;
}

const Sound* Mixer::sound(SoundId id) const {
    if (id < 0 || id >= soundCount()) return nullptr;
    return &sounds_[static_cast<std::size_t>(id)];
}

bool Mixer::Play(SoundId id, float pitch, float gain) {
    const Sound* s = sound(id);
    if (!s || s->samples.empty() || paused_ || !busOn(s->bus)) return false;
    // Written as a negation so that NaN is refused too.
    if (!(pitch > 0.0f) || !std::isfinite(pitch)) return false;
    if (Voices(id) >= s->maxVoices) return false;
    double& last = lastStart_[static_cast<std::size_t>(id)];
    // The clock moves by whole renders: two calls between renders are 0 s apart, so any positive
    // gap refuses the second.
    if (time() - last < s->minGap) return false;
    last = time();
    // Sounds and mix share one rate, so the pitch is itself the step in samples.
    voices_.push_back({id, 0.0, pitch, std::max(0.0f, gain)});
    // The name is a reference into sounds_; a listener that keeps it has to copy it.
    started.Raise(Started{s->name, s->bus, pitch, gain, time()});
    return true;
}

bool Mixer::Play(std::string_view name, float pitch, float gain) {
    return Play(Find(name), pitch, gain);
}

void Mixer::Stop(SoundId id) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [id](const Voice& v) { return v.sound == id; }),
                  voices_.end());
}

void Mixer::StopAll() { voices_.clear(); }

void Mixer::SetBusOn(Bus bus, bool on) {
    busOn_[Index(bus)] = on;
    if (on) return;
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [this, bus](const Voice& v) {
                                     return sounds_[static_cast<std::size_t>(v.sound)].bus == bus;
                                 }),
                  voices_.end());
}

int Mixer::Voices(SoundId id) const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [id](const Voice& v) { return v.sound == id; }));
}

int Mixer::Voices(Bus bus) const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [this, bus](const Voice& v) {
            return sounds_[static_cast<std::size_t>(v.sound)].bus == bus;
        }));
}

bool Mixer::Move(Voice& voice, int frames) const {
    const Sound& s = sounds_[static_cast<std::size_t>(voice.sound)];
    const double length = static_cast<double>(s.samples.size());
    voice.position += static_cast<double>(voice.step) * frames;
    if (voice.position < length) return true;
    if (!s.loop) return false;
    // The overshoot is kept so the loop stays in time: 130 in a loop of 100 goes on at 30. Length
    // is above zero, since Play refuses an empty sound.
    voice.position = std::fmod(voice.position, length);
    return true;
}

void Mixer::Render(float* out, int frames) {
    // Cleared before the pause test, so a paused mixer hands out silence rather than old samples.
    std::fill(out, out + std::max(frames, 0), 0.0f);
    if (paused_ || frames <= 0) return;
    for (Voice& v : voices_) {
        const Sound& s = sounds_[static_cast<std::size_t>(v.sound)];
        const std::vector<float>& x = s.samples;
        const std::size_t n = x.size();
        const float g = v.gain * s.gain * busGain(s.bus);
        // A copy: the voice's own position is moved once, by Advance at the end.
        double pos = v.position;
        for (int i = 0; i < frames; ++i) {
            if (pos >= static_cast<double>(n)) {
                if (!s.loop) break;
                // A step longer than the loop (a very high pitch) wraps more than once.
                pos = std::fmod(pos, static_cast<double>(n));
            }
            const auto at = static_cast<std::size_t>(pos);
            const float frac = static_cast<float>(pos - static_cast<double>(at));
            const float a = x[at];
            // Past the last sample a loop blends into its first one, a one-shot into silence.
            const float b = at + 1 < n ? x[at + 1] : (s.loop ? x[0] : 0.0f);
            out[i] += (a + (b - a) * frac) * g;
            pos += v.step;
        }
    }
    for (int i = 0; i < frames; ++i) out[i] = SoftLimit(out[i]);
    Advance(frames);
}

void Mixer::Advance(int frames) {
    if (paused_ || frames <= 0) return;
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [this, frames](Voice& v) { return !Move(v, frames); }),
                  voices_.end());
    frames_ += frames;
}

}  // namespace engine

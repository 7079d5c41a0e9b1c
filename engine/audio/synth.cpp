/*
 * Makes sounds by adding tones and noise bursts into a buffer that grows as needed, so that parts
 * can overlap. Times in seconds become sample counts through Samples. Each generator then runs
 * sample by sample, carrying its level, and its phase or filter state, from one to the next.
 * FoldLoop and Normalize work on the whole buffer, so they belong after the parts have been added.
 */
#include "engine/audio/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/mixer.hpp"

namespace engine::synth {

namespace {

constexpr int kTableSize = 4096;
constexpr double kTwoPi = 6.283185307179586;

// One period of each wave, read with linear interpolation: a few multiplies a sample.
struct Tables {
    // One entry more than the period, repeating its start, so that reading entry k + 1 needs no
    // wrap.
    std::array<float, kTableSize + 1> sine{}, triangle{}, warm{};
    Tables() {
        for (int i = 0; i <= kTableSize; ++i) {
            const double p = static_cast<double>(i) / kTableSize;
            const auto ui = static_cast<std::size_t>(i);
            sine[ui] = static_cast<float>(std::sin(kTwoPi * p));
            // Rises to 1 at a quarter, falls through 0 at a half to -1 at three quarters, and
            // climbs back to 0.
            triangle[ui] = static_cast<float>(p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4);
            // The three sines do not peak together: their sum reaches about 1.13, so dividing by
            // 1.3 keeps the wave within 1.
            warm[ui] = static_cast<float>((std::sin(kTwoPi * p) + 0.3 * std::sin(2 * kTwoPi * p) +
                                           0.12 * std::sin(3 * kTwoPi * p)) /
                                          1.3);
        }
    }
    const std::array<float, kTableSize + 1>& Of(Wave w) const {
        switch (w) {
            case Wave::Triangle:
                return triangle;
            case Wave::Warm:
                return warm;
            case Wave::Sine:
                break;
        }
        return sine;
    }
};

const Tables& tables() {
    // Filled at the first call and shared from then on.
    static const Tables t;
    return t;
}

void GrowTo(std::vector<float>& out, std::size_t size) {
    if (out.size() < size) out.resize(size, 0.0f);
}

}  // namespace

// Twelve notes double the frequency: 81 gives 880 Hz, 57 gives 220 Hz.
float Note(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

std::size_t Samples(float seconds) {
    // Zero, negative and NaN times give 0, so no negative number reaches the unsigned type. 0.2 s
    // gives 4410.
    return seconds > 0 ? static_cast<std::size_t>(std::lround(seconds * Mixer::kRate)) : 0;
}

void AddTone(std::vector<float>& out, const Tone& tone) {
    const std::size_t begin = Samples(tone.start);
    const std::size_t n = Samples(tone.length);
    if (n == 0 || !(tone.freq > 0)) return;
    GrowTo(out, begin + n);
    const auto& table = tables().Of(tone.wave);
    const float rate = static_cast<float>(Mixer::kRate);
    const float f1 = tone.freqEnd > 0 ? tone.freqEnd : tone.freq;
    const std::size_t attack = std::max<std::size_t>(1, Samples(tone.attack));
    // No longer than the tone, and at least 1 because it is a divisor below.
    const std::size_t release = std::min(n, std::max<std::size_t>(1, Samples(tone.release)));
    // The factor for one sample: multiplied over `decay` seconds it comes to 1/e, about 0.37.
    const float fall = tone.decay > 0 ? std::exp(-1.0f / (tone.decay * rate)) : 1.0f;
    // A glide is even in pitch, not in hertz: the same ratio every sample.
    const double glide =
        std::pow(static_cast<double>(f1) / tone.freq, 1.0 / static_cast<double>(n));
    double freq = tone.freq;
    float level = 1.0f;
    float phase = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        float env = level;
        if (i < attack) env *= static_cast<float>(i) / static_cast<float>(attack);
        // Multiplied with the attack, so a tone too short for both still starts at zero and ends
        // near it.
        if (i + release > n) env *= static_cast<float>(n - i) / static_cast<float>(release);
        // The phase stays below 1, so k is at most 4095 and k + 1 is still in the table.
        const float at = phase * kTableSize;
        const auto k = static_cast<std::size_t>(at);
        const float s = table[k] + (table[k + 1] - table[k]) * (at - static_cast<float>(k));
        out[begin + i] += s * env * tone.gain;
        phase += static_cast<float>(freq) / rate;
        // Takes off whole periods, as a frequency above the sample rate steps over more than one.
        if (phase >= 1.0f) phase -= std::floor(phase);
        // Gliding from 440 to 880 Hz, the middle is at 622 Hz, not 660.
        freq *= glide;
        level *= fall;
    }
}

void AddNoise(std::vector<float>& out, const Noise& noise) {
    const std::size_t begin = Samples(noise.start);
    const std::size_t n = Samples(noise.length);
    if (n == 0) return;
    GrowTo(out, begin + n);
    const float rate = static_cast<float>(Mixer::kRate);
    const float fall = noise.decay > 0 ? std::exp(-1.0f / (noise.decay * rate)) : 1.0f;
    const float smooth = std::clamp(noise.brightness, 0.01f, 1.0f);
    // The shifts and xors below would stay at zero for good, so seed 0 plays as seed 1. Equal
    // seeds give equal noise.
    std::uint32_t x = noise.seed ? noise.seed : 1;
    float level = 1.0f, low = 0.0f, lower = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const float white = static_cast<float>(x) / 2147483648.0f - 1.0f;
        // A low-pass: at 1 it follows the white noise exactly, smaller values lag and sound
        // duller.
        low += smooth * (white - low);
        // A second, much slower filter holds the lowest part, which the airy kind subtracts.
        lower += 0.05f * (low - lower);
        const float s = noise.airy ? low - lower : low;
        // The last 32 samples, about 1.5 ms, run down to avoid a click. A burst of 16 samples
        // starts at half level.
        const float fade = i + 32 > n ? static_cast<float>(n - i) / 32.0f : 1.0f;
        out[begin + i] += s * level * fade * noise.gain;
        level *= fall;
    }
}

void FoldLoop(std::vector<float>& out, std::size_t length) {
    if (length == 0 || out.size() <= length) {
        out.resize(length, 0.0f);
        return;
    }
    // The remainder lets a tail longer than the loop wrap repeatedly: with length 100, sample 250
    // lands on 50.
    for (std::size_t i = length; i < out.size(); ++i) out[i % length] += out[i];
    out.resize(length);
}

void Normalize(std::vector<float>& out, float peak) {
    float loudest = 0.0f;
    for (float s : out) loudest = std::max(loudest, std::fabs(s));
    // A silent buffer stays as it is; scaling it would divide by zero.
    if (loudest <= 0.0f) return;
    const float k = peak / loudest;
    for (float& s : out) s *= k;
}

}  // namespace engine::synth

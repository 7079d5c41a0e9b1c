// The pieces the game's sounds are made of: notes at their frequencies, tones that rise, fall
// and end within their length at their level, noise bursts, and loops folded without a seam.
#include "engine/audio/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.hpp"

using namespace engine;
using namespace engine::synth;

namespace {

// Measures generated sample buffers by their loudest sample and their zero crossings instead of
// comparing them sample by sample. Windows are given in samples, converted from seconds with
// Samples(), so one buffer can be checked before, during and after a sound. AddTone and AddNoise
// write into a buffer the test owns, and AddTone lengthens an empty one to fit.
float Peak(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

// Upward zero crossings a second: the tone's pitch.
float Hertz(const std::vector<float>& x, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0 && x[i] >= 0) ++crossings;
    // One crossing in a window of 0.3 s counts for about 3.3 Hz, so short windows measure coarsely
    // and need wide tolerances. The end must lie within the buffer, as it is not clamped here as
    // in Peak.
    return static_cast<float>(crossings) * Mixer::kRate / static_cast<float>(to - from);
}

TEST(Synth, NotesAreEqualTemperedFromTheA) {
    EXPECT_FLOAT_EQ(Note(69), 440.0f);
    EXPECT_NEAR(Note(81), 880.0f, 0.01f);
    EXPECT_NEAR(Note(60), 261.63f, 0.01f);
}

TEST(Synth, ToneStartsWhereAskedRingsAtItsPitchAndEndsWithinItsLength) {
    std::vector<float> x;
    Tone t;
    t.start = 0.1f;
    t.length = 0.5f;
    t.freq = 441.0f;
    t.gain = 0.4f;
    t.decay = 0.0f;
    AddTone(x, t);
    EXPECT_EQ(x.size(), Samples(0.6f));
    EXPECT_EQ(Peak(x, 0, Samples(0.1f)), 0.0f);
    EXPECT_NEAR(Peak(x), 0.4f, 0.01f);
    EXPECT_NEAR(Hertz(x, Samples(0.2f), Samples(0.5f)), 441.0f, 8.0f);
    EXPECT_LT(std::fabs(x.back()), 0.05f);

    std::vector<float> glide;
    t.start = 0.0f;
    t.freqEnd = 882.0f;
    AddTone(glide, t);
    // The first window rules out a jump straight to 882 Hz, and the last one a tone that stays at
    // 441.
    EXPECT_LT(Hertz(glide, 0, Samples(0.1f)), 500.0f);
    EXPECT_GT(Hertz(glide, Samples(0.4f), Samples(0.5f)), 780.0f);
}

TEST(Synth, ToneFallsToAThirdInItsDecay) {
    std::vector<float> x;
    Tone t;
    t.length = 1.0f;
    t.gain = 1.0f;
    t.decay = 0.2f;
    AddTone(x, t);
    // After one decay time the level is 1/e, about 0.37. The window of 20 ms leaves room for a
    // crest of the wave, which a single sample could miss.
    EXPECT_NEAR(Peak(x, Samples(0.19f), Samples(0.21f)), 1.0f / std::exp(1.0f), 0.03f);
}

TEST(Synth, NoiseBurstStaysInItsLengthAndLevel) {
    std::vector<float> x(Samples(0.2f), 0.0f);
    Noise n;
    n.start = 0.05f;
    n.length = 0.05f;
    n.gain = 0.5f;
    n.brightness = 1.0f;
    AddNoise(x, n);
    EXPECT_EQ(Peak(x, 0, Samples(0.05f)), 0.0f);
    EXPECT_GT(Peak(x, Samples(0.05f), Samples(0.1f)), 0.1f);
    EXPECT_LE(Peak(x), 0.5f);
    // One sample is left out after the burst's end for rounding between seconds and samples.
    EXPECT_EQ(Peak(x, Samples(0.1f) + 1), 0.0f);
}

TEST(Synth, FoldLaysTheRingingTailOverTheStartAndNormalizeSetsThePeak) {
    std::vector<float> x(150, 0.0f);
    x[120] = 0.5f;
    x[10] = 0.25f;
    // Sample 120 lies 20 past the loop's end and lands on sample 20, while sample 10 has nothing
    // laid over it.
    FoldLoop(x, 100);
    ASSERT_EQ(x.size(), 100u);
    EXPECT_FLOAT_EQ(x[20], 0.5f);
    EXPECT_FLOAT_EQ(x[10], 0.25f);
    // The peak of 0.5 becomes 0.8, a factor of 1.6, which takes 0.25 to 0.4.
    Normalize(x, 0.8f);
    EXPECT_FLOAT_EQ(x[20], 0.8f);
    EXPECT_FLOAT_EQ(x[10], 0.4f);
    std::vector<float> silent(10, 0.0f);
    Normalize(silent, 0.8f);
    EXPECT_EQ(Peak(silent), 0.0f);
}

}  // namespace

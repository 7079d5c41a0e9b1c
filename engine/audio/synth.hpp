#pragma once
// The few pieces the game's own sounds are made of, written into buffers of samples at the
// mixer's rate: tones with a quick rise and an exponential fall (gliding in pitch if asked),
// soft noise bursts (a knife, a tap), and the fold that makes a rendered phrase loop without
// a seam. Cheap enough to make every sound of the cafe at start.
#include <cstdint>
#include <vector>

namespace engine::synth {

enum class Wave {
    Sine,
    Triangle,
    Warm,  // a sine with a little of its second and third harmonics (a soft organ or pluck)
};

struct Tone {
    float start = 0.0f;     // seconds into the buffer
    float length = 0.2f;    // seconds, the fade-out included
    float freq = 440.0f;    // hertz at the start
    float freqEnd = 0.0f;   // hertz at the end (a glide); 0: as at the start
    float gain = 0.5f;      // peak level
    float attack = 0.004f;  // seconds to full level
    float decay = 0.15f;    // seconds to fall to a third (e-fold); 0: no fall
    float release = 0.02f;  // seconds of fade to silence at the end
    Wave wave = Wave::Sine;
};

// Adds the tone into `out`, which grows to hold it.
void AddTone(std::vector<float>& out, const Tone& tone);

struct Noise {
    float start = 0.0f;
    float length = 0.05f;
    float gain = 0.3f;
    float decay = 0.02f;
    float brightness = 0.5f;  // 0 dull (low-passed hard) .. 1 bright (white)
    bool airy = false;        // the low part taken away (a swish rather than a thud)
    std::uint32_t seed = 1;
};
void AddNoise(std::vector<float>& out, const Noise& noise);

// The frequency of a MIDI note number (69 = A above middle C, 440 Hz).
float Note(int midi);
// Samples of `seconds` at the mixer's rate.
std::size_t Samples(float seconds);
// Whatever rang on past `length` samples is laid over the start, and the buffer cut to
// `length`: the loop then has no seam.
void FoldLoop(std::vector<float>& out, std::size_t length);
// Scales the buffer so that its loudest sample is `peak`.
void Normalize(std::vector<float>& out, float peak);

}  // namespace engine::synth

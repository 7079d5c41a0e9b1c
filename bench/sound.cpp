// What the cafe's sound costs: making its sounds (once a process, at the end of the second
// frame of `cafe play`), and mixing a busy moment.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/mixer.hpp"
#include "game/core/cues.hpp"
#include "game/services/sound_bank.hpp"

namespace {

void MakeTheShortSounds(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<engine::Sound> sounds = cafe::SoundBank::MakeEffects();
        benchmark::DoNotOptimize(sounds.data());
    }
}
BENCHMARK(MakeTheShortSounds)->Unit(benchmark::kMillisecond);

void MakeTheMusicLoop(benchmark::State& state) {
    for (auto _ : state) {
        engine::Sound loop = cafe::SoundBank::MakeMusicLoop();
        benchmark::DoNotOptimize(loop.samples.data());
    }
}
BENCHMARK(MakeTheMusicLoop)->Unit(benchmark::kMillisecond);

// The music and a dozen sounds at once, 512 samples (a buffer of the OpenAL device).
void MixABusyMoment(benchmark::State& state) {
    engine::Mixer mixer;
    for (const engine::Sound& s : cafe::SoundBank::Effects()) mixer.Add(s);
    mixer.Add(cafe::SoundBank::MusicLoop());
    std::vector<float> out(512);
    for (auto _ : state) {
        if (mixer.voices() < 13) {
            mixer.Play(cafe::SoundBank::kMusic);
            for (int i = 0; i < cafe::kCueCount; ++i)
                mixer.Play(cafe::CueName(static_cast<cafe::Cue>(i)), 1.2f);
        }
        mixer.Render(out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(MixABusyMoment)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

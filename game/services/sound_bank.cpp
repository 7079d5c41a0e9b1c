/*
 * Builds the cafe's sounds as sample buffers from code alone. Each recipe starts with an empty
 * buffer, layers tones and noise bursts into it at given start times and hands it to Named,
 * directly or through Cued, which sets the peak level and attaches the name, voice cap and minimum
 * gap. The sound manager later plays the sounds by that name. MakeEffects and MakeMusicLoop build
 * anew on each call, while Effects and MusicLoop keep their first result in a function-local
 * static and return references to it.
 */
#include "game/services/sound_bank.hpp"

#include <initializer_list>
#include <utility>

#include "engine/audio/synth.hpp"
#include "game/core/cues.hpp"

namespace cafe::SoundBank {

using engine::Bus;
using engine::Sound;
using engine::synth::AddNoise;
using engine::synth::AddTone;
using engine::synth::Noise;
using engine::synth::Note;
using engine::synth::Tone;
using engine::synth::Wave;

namespace {

// Takes a note number, not a frequency. `freqEnd`, `attack` and `release` keep Tone's defaults, so
// a caller that needs others, as the music's pad does, sets them on the result before adding it.
Tone Pluck(float start, int note, float length, float gain, float decay, Wave wave) {
    Tone t;
    t.start = start;
    t.freq = Note(note);
    t.length = length;
    t.gain = gain;
    t.decay = decay;
    t.wave = wave;
    return t;
}

// Takes raw frequencies, so callers gliding between notes convert them with Note() first. Equal
// ends give a steady pitch that need not be a note's, as OvenDone uses.
Tone Glide(float start, float from, float to, float length, float gain, float decay, Wave wave) {
    Tone t;
    t.start = start;
    t.freq = from;
    t.freqEnd = to;
    t.length = length;
    t.gain = gain;
    t.decay = decay;
    t.wave = wave;
    return t;
}

Noise Burst(float start, float length, float gain, float decay, float brightness, bool airy) {
    Noise n;
    n.start = start;
    n.length = length;
    n.gain = gain;
    n.decay = decay;
    n.brightness = brightness;
    n.airy = airy;
    return n;
}

// Normalize has to work on `s.samples`, since the parameter was moved from just before. The
// finished mix is what gets normalized, so the gains inside a recipe set the balance of its layers
// and `peak` sets the overall level.
Sound Named(const char* name, int maxVoices, float minGap, std::vector<float> samples, float peak) {
    Sound s;
    s.name = name;
    s.samples = std::move(samples);
    engine::synth::Normalize(s.samples, peak);
    s.maxVoices = maxVoices;
    s.minGap = minGap;
    return s;
}

// The name comes from CueName, the same call SoundManager::Play looks a sound up with, so a cue
// and its sound cannot drift apart.
Sound Cued(Cue cue, int maxVoices, float minGap, std::vector<float> samples, float peak) {
    return Named(CueName(cue), maxVoices, minGap, std::move(samples), peak);
}

// Two quick notes, the second ringing: a small coin. Its pitch rises through a run of packs.
Sound Coin() {
    std::vector<float> x;
    AddTone(x, Pluck(0.0f, 83, 0.06f, 0.5f, 0.04f, Wave::Warm));
    // Starts at 0.045 s, before the first note's 0.06 s are over, so the two overlap and are heard
    // as one clink.
    AddTone(x, Pluck(0.045f, 88, 0.2f, 0.6f, 0.06f, Wave::Warm));
    AddTone(x, Pluck(0.045f, 100, 0.08f, 0.12f, 0.02f, Wave::Sine));
    // Three voices and a short gap let the clinks of a fast run overlap. The rise in pitch is
    // applied at play time by SoundManager::CoinPitch, not here.
    return Cued(Cue::CoinPickup, 3, 0.035f, std::move(x), 0.45f);
}

Sound PurchaseTick() {
    std::vector<float> x;
    AddTone(x, Glide(0.0f, 2100.0f, 1700.0f, 0.045f, 0.5f, 0.012f, Wave::Triangle));
    AddNoise(x, Burst(0.0f, 0.02f, 0.15f, 0.006f, 0.9f, true));
    return Cued(Cue::PurchaseTick, 2, 0.05f, std::move(x), 0.3f);
}

// A rising pop, then a sparkle up the chord.
Sound BuildingPopUp() {
    std::vector<float> x;
    AddTone(x, Glide(0.0f, 220.0f, 880.0f, 0.16f, 0.6f, 0.2f, Wave::Sine));
    int i = 0;
    // The notes start at 0.12, 0.18, 0.24 and 0.30 s, the first while the pop is still rising. At
    // 0.35 s each they overlap into a chord.
    for (int note : {72, 76, 79, 84})
        AddTone(x, Pluck(0.12f + 0.06f * static_cast<float>(i++), note, 0.35f, 0.25f, 0.15f,
                         Wave::Warm));
    return Cued(Cue::BuildingPopUp, 1, 0.3f, std::move(x), 0.55f);
}

// A swish through the food and the knock of the board.
Sound KnifeCut() {
    std::vector<float> x;
    AddNoise(x, Burst(0.0f, 0.09f, 0.6f, 0.03f, 0.8f, true));
    AddTone(x, Glide(0.0f, 1400.0f, 500.0f, 0.06f, 0.1f, 0.03f, Wave::Sine));
    // The knock comes 0.03 s in, while the 0.09 s swish still sounds, so the blade is heard before
    // the board.
    AddTone(x, Glide(0.03f, 190.0f, 140.0f, 0.07f, 0.35f, 0.02f, Wave::Sine));
    return Cued(Cue::KnifeCut, 3, 0.05f, std::move(x), 0.45f);
}

Sound ToppingTap() {
    std::vector<float> x;
    AddTone(x, Glide(0.0f, 620.0f, 480.0f, 0.09f, 0.4f, 0.03f, Wave::Warm));
    AddNoise(x, Burst(0.0f, 0.025f, 0.2f, 0.008f, 0.3f, false));
    return Cued(Cue::ToppingTap, 3, 0.05f, std::move(x), 0.4f);
}

// The oven's bell: a clear note with a bright, inharmonic partial that dies first.
Sound OvenDone() {
    std::vector<float> x;
    AddTone(x, Pluck(0.0f, 88, 1.0f, 0.5f, 0.35f, Wave::Sine));
    AddTone(x, Glide(0.0f, Note(88) * 2.76f, Note(88) * 2.76f, 0.5f, 0.12f, 0.1f, Wave::Sine));
    AddTone(x, Pluck(0.0f, 76, 0.9f, 0.2f, 0.4f, Wave::Sine));
    return Cued(Cue::OvenDone, 2, 0.2f, std::move(x), 0.45f);
}

// A plate set down: a short clink over a soft knock.
Sound MealOnShelf() {
    std::vector<float> x;
    AddTone(x, Pluck(0.0f, 81, 0.12f, 0.35f, 0.04f, Wave::Warm));
    AddTone(x, Pluck(0.0f, 100, 0.08f, 0.1f, 0.02f, Wave::Sine));
    AddNoise(x, Burst(0.0f, 0.03f, 0.2f, 0.01f, 0.5f, false));
    return Cued(Cue::MealOnShelf, 3, 0.06f, std::move(x), 0.35f);
}

// Two upward glides, the second higher and longer. It starts at 0.09 s, just before the first ends
// at 0.1 s, so no silence parts them.
Sound CustomerHappy() {
    std::vector<float> x;
    AddTone(x, Glide(0.0f, Note(74), Note(76), 0.1f, 0.4f, 0.08f, Wave::Triangle));
    AddTone(x, Glide(0.09f, Note(79), Note(81), 0.2f, 0.4f, 0.12f, Wave::Triangle));
    return Cued(Cue::CustomerHappy, 2, 0.15f, std::move(x), 0.35f);
}

Sound CustomerSad() {
    std::vector<float> x;
    AddTone(x, Glide(0.0f, Note(69), Note(65), 0.25f, 0.4f, 0.3f, Wave::Triangle));
    AddTone(x, Glide(0.22f, Note(64), Note(59), 0.35f, 0.35f, 0.3f, Wave::Triangle));
    return Cued(Cue::CustomerSad, 2, 0.3f, std::move(x), 0.3f);
}

// Up the chord, then the chord held.
Sound LevelUp() {
    std::vector<float> x;
    int i = 0;
    for (int note : {72, 76, 79, 84})
        AddTone(x, Pluck(0.08f * static_cast<float>(i++), note, 0.3f, 0.4f, 0.2f, Wave::Warm));
    // 0.32 s is the next step of the run above (4 times 0.08), so the held chord lands in time.
    for (int note : {84, 88, 91}) AddTone(x, Pluck(0.32f, note, 0.7f, 0.25f, 0.3f, Wave::Warm));
    return Cued(Cue::LevelUp, 1, 0.5f, std::move(x), 0.55f);
}

Sound MiniGameWon() {
    std::vector<float> x;
    int i = 0;
    for (int note : {79, 84, 88})
        AddTone(x, Pluck(0.1f * static_cast<float>(i++), note, 0.25f, 0.4f, 0.15f, Wave::Triangle));
    AddTone(x, Pluck(0.3f, 91, 0.6f, 0.4f, 0.25f, Wave::Triangle));
    AddTone(x, Pluck(0.3f, 84, 0.6f, 0.25f, 0.25f, Wave::Warm));
    return Cued(Cue::MiniGameWon, 1, 0.5f, std::move(x), 0.55f);
}

Sound ButtonClick() {
    std::vector<float> x;
    AddTone(x, Pluck(0.0f, 84, 0.035f, 0.5f, 0.01f, Wave::Sine));
    AddNoise(x, Burst(0.0f, 0.01f, 0.15f, 0.004f, 0.7f, true));
    return Cued(Cue::Button, 2, 0.05f, std::move(x), 0.3f);
}

// A "ta-da".
Sound WorkerHired() {
    std::vector<float> x;
    AddTone(x, Pluck(0.0f, 76, 0.12f, 0.4f, 0.1f, Wave::Triangle));
    AddTone(x, Pluck(0.12f, 84, 0.5f, 0.4f, 0.25f, Wave::Triangle));
    AddTone(x, Pluck(0.12f, 79, 0.5f, 0.25f, 0.25f, Wave::Warm));
    return Cued(Cue::WorkerHired, 1, 0.3f, std::move(x), 0.5f);
}

// Two chords, the second the home one, ringing.
Sound QuestComplete() {
    std::vector<float> x;
    for (int note : {79, 83, 86}) AddTone(x, Pluck(0.0f, note, 0.3f, 0.25f, 0.2f, Wave::Warm));
    for (int note : {84, 88, 91}) AddTone(x, Pluck(0.22f, note, 0.8f, 0.25f, 0.3f, Wave::Warm));
    AddTone(x, Pluck(0.22f, 96, 0.5f, 0.1f, 0.15f, Wave::Sine));
    // Named directly: SoundManager's quest listener plays it by this constant, not through a cue.
    return Named(kQuestComplete, 1, 0.5f, std::move(x), 0.55f);
}

// Four calm bars in C (C, A minor, F, G) at 84 beats a minute: a soft pad, a bass on the first
// and third beats, a sparse plucked tune and a whisper of a shaker. Rendered once, folded into
// a seamless loop.
}  // namespace

// A new recipe must be added here to be heard, since SoundManager gives the mixer what this list
// holds. Order does not matter to it, but a second sound of the same name would be skipped.
std::vector<Sound> MakeEffects() {
    std::vector<Sound> all;
    all.push_back(Coin());
    all.push_back(PurchaseTick());
    all.push_back(BuildingPopUp());
    all.push_back(KnifeCut());
    all.push_back(ToppingTap());
    all.push_back(OvenDone());
    all.push_back(MealOnShelf());
    all.push_back(CustomerHappy());
    all.push_back(CustomerSad());
    all.push_back(LevelUp());
    all.push_back(MiniGameWon());
    all.push_back(ButtonClick());
    all.push_back(WorkerHired());
    all.push_back(QuestComplete());
    return all;
}

Sound MakeMusicLoop() {
    // A beat is 60 / 84, about 0.714 s, so a bar lasts about 2.857 s and the four bars about 11.43
    // s.
    constexpr float kBeat = 60.0f / 84.0f;
    constexpr float kBar = 4 * kBeat;
    struct Bar {
        int root;
        int chord[3];
        int tune[4][2];  // note, eighth of the bar
    };
    // One row a bar: bass note, pad chord, tune. In the first bar {79, 3} starts three half-beats,
    // about 1.07 s, after the bar begins.
    static constexpr Bar kBars[] = {
        {48, {60, 64, 67}, {{76, 0}, {79, 3}, {84, 4}, {79, 6}}},
        {45, {57, 60, 64}, {{76, 0}, {72, 3}, {69, 4}, {72, 6}}},
        {41, {57, 60, 65}, {{81, 0}, {79, 3}, {77, 4}, {72, 6}}},
        {43, {59, 62, 67}, {{74, 0}, {79, 3}, {74, 4}, {71, 6}}},
    };
    std::vector<float> x;
    float at = 0.0f;
    for (const Bar& bar : kBars) {
        for (int note : bar.chord) {
            // Lasts 0.6 s beyond its bar, so it overlaps the slow attack of the next chord. The
            // last bar's pad runs past the loop's end and is left to FoldLoop.
            Tone pad = Pluck(at, note, kBar + 0.6f, 0.07f, 0.0f, Wave::Warm);
            pad.attack = 0.35f;
            pad.release = 0.7f;
            AddTone(x, pad);
        }
        for (int beat : {0, 2})
            AddTone(x, Pluck(at + kBeat * static_cast<float>(beat), bar.root, kBeat * 1.6f, 0.22f,
                             0.5f, Wave::Sine));
        for (const auto& n : bar.tune) {
            Tone pluck = Pluck(at + kBeat * 0.5f * static_cast<float>(n[1]), n[0], 0.7f, 0.1f,
                               0.28f, Wave::Triangle);
            pluck.attack = 0.01f;
            AddTone(x, pluck);
        }
        // Odd eighths are the off-beats, halfway between one beat and the next.
        for (int eighth = 1; eighth < 8; eighth += 2) {
            Noise shaker = Burst(at + kBeat * 0.5f * static_cast<float>(eighth), 0.05f, 0.025f,
                                 0.015f, 0.9f, true);
            // Eighth and root together give each of the sixteen hits its own seed, 7919 + 48 =
            // 7967 for the first, and the same one on every build.
            shaker.seed = static_cast<std::uint32_t>(eighth * 7919 + bar.root);
            AddNoise(x, shaker);
        }
        at += kBar;
    }
    // `at` is now the end of the fourth bar, while `x` reaches further with the last pad. Folding
    // comes before Named so that the peak is set on the samples as they will be played.
    engine::synth::FoldLoop(x, engine::synth::Samples(at));
    Sound s = Named(kMusic, 1, 0.0f, std::move(x), 0.7f);
    // Puts the loop under the player's music switch and volume, which SoundManager sets per bus.
    s.bus = Bus::Music;
    s.loop = true;
    return s;
}

// A function-local static is built once even when two threads call together: the later one waits
// for the first. That lets a loading thread make the sounds ahead of the sound manager.
const std::vector<Sound>& Effects() {
    static const std::vector<Sound> sounds = MakeEffects();
    return sounds;
}

const Sound& MusicLoop() {
    static const Sound loop = MakeMusicLoop();
    return loop;
}

}  // namespace cafe::SoundBank

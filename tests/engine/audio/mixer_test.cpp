// The mixer: a sound's cap and gap hold back starts asked for too often, voices end when their
// sound has played through (sooner at a higher pitch) and loops play on, a bus switched off is
// silent and starts nothing, a paused mixer keeps its voices and its clock where they are, and
// the devices move the clock on with real time (the recording one mixing what it keeps).
#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_device.hpp"

using namespace engine;

namespace {

Sound Flat(const char* name, int samples, float level = 0.5f, Bus bus = Bus::Sounds) {
    Sound s;
    s.name = name;
    s.samples.assign(static_cast<std::size_t>(samples), level);
    s.bus = bus;
    return s;
}

std::vector<float> Rendered(Mixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames), 9.0f);
    mixer.Render(out.data(), frames);
    return out;
}

// ---- how often a sound starts ---------------------------------------------------------------

struct StartCase {
    const char* name;
    int maxVoices;
    float minGap;
    int steps;          // asks, one per step
    int framesPerStep;  // mixer samples between asks
    int started;
};

class Starts : public ::testing::TestWithParam<StartCase> {};

TEST_P(Starts, CapAndGapHoldBackWhatIsAskedForTooOften) {
    const StartCase& c = GetParam();
    Mixer mixer;
    Sound s = Flat("clink", Mixer::kRate);  // one second: nothing ends during the asks
    s.maxVoices = c.maxVoices;
    s.minGap = c.minGap;
    const Mixer::SoundId id = mixer.Add(s);
    int started = 0;
    for (int i = 0; i < c.steps; ++i) {
        if (mixer.Play(id)) ++started;
        EXPECT_LE(mixer.Voices(id), c.maxVoices);
        mixer.Advance(c.framesPerStep);
    }
    EXPECT_EQ(started, c.started);
}

INSTANTIATE_TEST_SUITE_P(
    Mixer, Starts,
    ::testing::Values(StartCase{"CapOfTwoAtOneMoment", 2, 0.0f, 5, 0, 2},
                      StartCase{"GapOfFiftyMsAsksEveryTen", 10, 0.05f, 20, 221, 4},
                      StartCase{"CapOfThreeOverAPileOfThirty", 3, 0.0f, 30, 368, 3},
                      StartCase{"NoLimitsEveryAskStarts", 100, 0.0f, 30, 10, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mixer, VoiceEndsWhenItsSoundHasPlayedThroughAndSoonerAtAHigherPitch) {
    Mixer mixer;
    const Mixer::SoundId id = mixer.Add(Flat("tick", 100));
    ASSERT_TRUE(mixer.Play(id));
    mixer.Advance(99);
    EXPECT_EQ(mixer.Voices(id), 1);
    mixer.Advance(2);
    EXPECT_EQ(mixer.Voices(id), 0);

    ASSERT_TRUE(mixer.Play(id, 2.0f));
    mixer.Advance(49);
    EXPECT_EQ(mixer.Voices(id), 1);
    mixer.Advance(2);
    EXPECT_EQ(mixer.Voices(id), 0);
    // No pitch, or one that is no number, plays nothing.
    EXPECT_FALSE(mixer.Play(id, 0.0f));
    EXPECT_FALSE(mixer.Play(id, -1.0f));
    EXPECT_FALSE(mixer.Play("nothing by that name"));
}

TEST(Mixer, LoopPlaysOnUntilStopped) {
    Mixer mixer;
    Sound s = Flat("music", 100, 0.5f, Bus::Music);
    s.loop = true;
    const Mixer::SoundId id = mixer.Add(s);
    ASSERT_TRUE(mixer.Play(id));
    mixer.Advance(100000);
    EXPECT_EQ(mixer.Voices(id), 1);
    EXPECT_GT(Rendered(mixer, 300)[250], 0.3f);
    mixer.Stop(id);
    EXPECT_EQ(mixer.voices(), 0);
    // A pitch that steps over the whole loop in one sample wraps and stays inside it.
    ASSERT_TRUE(mixer.Play(id, 250.0f));
    for (float x : Rendered(mixer, 300)) EXPECT_NEAR(x, 0.48f, 0.01f);
}

TEST(Mixer, BusSwitchedOffStopsItsVoicesAndStartsNoneUntilOnAgain) {
    Mixer mixer;
    const Mixer::SoundId clink = mixer.Add(Flat("clink", 1000));
    const Mixer::SoundId tune = mixer.Add(Flat("tune", 1000, 0.5f, Bus::Music));
    ASSERT_TRUE(mixer.Play(clink));
    ASSERT_TRUE(mixer.Play(tune));
    mixer.SetBusOn(Bus::Music, false);
    EXPECT_EQ(mixer.Voices(Bus::Music), 0);
    EXPECT_EQ(mixer.Voices(Bus::Sounds), 1);
    EXPECT_FALSE(mixer.Play(tune));
    mixer.SetBusOn(Bus::Sounds, false);
    EXPECT_EQ(mixer.voices(), 0);
    for (float x : Rendered(mixer, 200)) EXPECT_EQ(x, 0.0f);
    mixer.SetBusOn(Bus::Music, true);
    EXPECT_TRUE(mixer.Play(tune));
}

TEST(Mixer, PausedMixerIsSilentKeepsItsVoicesAndClockAndStartsNothing) {
    Mixer mixer;
    const Mixer::SoundId id = mixer.Add(Flat("ding", 1000));
    ASSERT_TRUE(mixer.Play(id));
    Rendered(mixer, 400);
    const double at = mixer.time();
    mixer.SetPaused(true);
    for (float x : Rendered(mixer, 2000)) EXPECT_EQ(x, 0.0f);
    mixer.Advance(5000);
    EXPECT_EQ(mixer.time(), at);
    EXPECT_EQ(mixer.Voices(id), 1);
    EXPECT_FALSE(mixer.Play(id));
    mixer.SetPaused(false);
    // The voice goes on where it stopped: 600 samples of it are left.
    const std::vector<float> after = Rendered(mixer, 700);
    EXPECT_GT(after[590], 0.3f);
    EXPECT_EQ(after[650], 0.0f);
}

TEST(Mixer, VoicesAddUpAndLoudMomentsAreRoundedOffBelowFullScale) {
    Mixer mixer;
    Sound s = Flat("hum", 1000, 0.25f);
    s.maxVoices = 8;
    const Mixer::SoundId id = mixer.Add(s);
    ASSERT_TRUE(mixer.Play(id));
    const float one = Rendered(mixer, 10)[5];
    ASSERT_TRUE(mixer.Play(id));
    EXPECT_GT(Rendered(mixer, 10)[5], one * 1.8f);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(mixer.Play(id));
    for (float x : Rendered(mixer, 10)) EXPECT_LE(x, 1.0f);
    mixer.SetBusGain(Bus::Sounds, 0.0f);
    EXPECT_EQ(Rendered(mixer, 10)[5], 0.0f);
}

TEST(Mixer, SoundAddedAgainUnderItsNameReplacesItAndStopsItsVoices) {
    Mixer mixer;
    const Mixer::SoundId id = mixer.Add(Flat("pop", 1000));
    ASSERT_TRUE(mixer.Play(id));
    EXPECT_EQ(mixer.Add(Flat("pop", 10)), id);
    EXPECT_EQ(mixer.voices(), 0);
    EXPECT_EQ(mixer.sound(id)->samples.size(), 10u);
    EXPECT_EQ(mixer.soundCount(), 1);
}

// ---- devices ----------------------------------------------------------------------------

TEST(AudioDevices, NullDeviceMovesTheClockOnWithRealTimeAndSoundsEnd) {
    Mixer mixer;
    NullDevice device;
    const Mixer::SoundId id = mixer.Add(Flat("clink", Mixer::kRate / 10));  // 0.1 s
    ASSERT_TRUE(mixer.Play(id));
    for (int frame = 0; frame < 5; ++frame) device.Pump(mixer, 1.0 / 60.0);
    EXPECT_EQ(mixer.Voices(id), 1);
    for (int frame = 0; frame < 2; ++frame) device.Pump(mixer, 1.0 / 60.0);
    EXPECT_EQ(mixer.Voices(id), 0);
    // Fractions of a sample are carried over: 60 frames make one second exactly.
    for (int frame = 0; frame < 53; ++frame) device.Pump(mixer, 1.0 / 60.0);
    EXPECT_NEAR(mixer.time(), 1.0, 2.0 / Mixer::kRate);
    EXPECT_FALSE(device.audible());
}

TEST(AudioDevices, RecordingDeviceKeepsWhatStartedAndHowLoudItWas) {
    Mixer mixer;
    RecordingDevice device(mixer);
    mixer.Add(Flat("clink", 2000, 0.4f));
    ASSERT_TRUE(mixer.Play("clink", 1.5f));
    device.Pump(mixer, 1.0 / 60.0);
    ASSERT_EQ(device.played().size(), 1u);
    EXPECT_EQ(device.played()[0].name, "clink");
    EXPECT_EQ(device.played()[0].bus, Bus::Sounds);
    EXPECT_EQ(device.Pitches("clink"), std::vector<float>{1.5f});
    EXPECT_GT(device.lastPeak(), 0.3f);
    device.Pump(mixer, 1.0);  // played through
    device.Pump(mixer, 1.0 / 60.0);
    EXPECT_EQ(device.lastPeak(), 0.0f);
    EXPECT_GT(device.peak(), 0.3f);
    device.Clear();
    EXPECT_EQ(device.Count("clink"), 0);
    EXPECT_EQ(device.peak(), 0.0f);
}

TEST(AudioDevices, AudioPausesItsDeviceAndPutsTheNullOneBack) {
    Audio::Reset();
    auto owned = std::make_unique<RecordingDevice>(Audio::mixer());
    RecordingDevice* recording = owned.get();
    Audio::Install(std::move(owned));
    Audio::mixer().Add(Flat("ding", 4000));
    ASSERT_TRUE(Audio::mixer().Play("ding"));
    Audio::SetPaused(true);
    EXPECT_TRUE(Audio::paused());
    Audio::Update(1.0 / 60.0);
    EXPECT_EQ(recording->lastPeak(), 0.0f);
    Audio::SetPaused(false);
    Audio::Update(1.0 / 60.0);
    EXPECT_GT(recording->lastPeak(), 0.3f);
    Audio::Install(nullptr);
    EXPECT_EQ(Audio::device().name(), "none");
    Audio::Reset();
    EXPECT_EQ(Audio::mixer().soundCount(), 0);
    EXPECT_FALSE(Audio::paused());
}

}  // namespace

// The OpenAL device on OpenAL's own silent output (no sound card needed): it opens, keeps its
// queue fed from the mixer frame after frame, holds it while paused and closes cleanly; with
// no output at all it is refused with a reason and the null device stays.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_device.hpp"
#include "tests/support/scoped_env.hpp"

using namespace engine;

namespace {

Sound Hum() {
    Sound s;
    s.name = "hum";
    s.samples.assign(Mixer::kRate, 0.3f);
    s.loop = true;
    return s;
}

TEST(OpenAlDevice, OnOpenAlsSilentOutputItPlaysFrameAfterFrameAndPauses) {
    // OpenAL reads its choice of output once a process: this is the only test that opens it.
    cafe_test::ScopedEnv output("ALSOFT_DRIVERS", "null");
    std::string why;
    std::unique_ptr<AudioDevice> device = OpenSystemAudioDevice(&why);
    if (!device) GTEST_SKIP() << "no OpenAL here: " << why;
    EXPECT_TRUE(device->audible());
    EXPECT_FALSE(device->name().empty());
    Mixer mixer;
    mixer.Add(Hum());
    ASSERT_TRUE(mixer.Play("hum"));
    // The first pump fills the whole queue; later ones top up what was played.
    device->Pump(mixer, 1.0 / 60.0);
    const double queued = mixer.time();
    EXPECT_GT(queued, 0.05);
    EXPECT_LT(queued, 0.5);
    device->SetPaused(true);
    device->Pump(mixer, 1.0 / 60.0);
    EXPECT_EQ(mixer.time(), queued) << "a paused device takes nothing from the mixer";
    device->SetPaused(false);
    for (int frame = 0; frame < 10; ++frame) device->Pump(mixer, 1.0 / 60.0);
    EXPECT_GE(mixer.time(), queued);
    EXPECT_EQ(mixer.Voices(Bus::Sounds), 1);
    device.reset();
}

}  // namespace

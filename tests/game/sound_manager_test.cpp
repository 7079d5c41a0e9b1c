// The cafe's sound on a recording device: every cue, a quest's completion and a button are
// heard as their own sound, a pile of packs picked up is a run of rising clinks within the
// coin's cap, the settings panel's two switches silence sounds and music, are saved and survive
// a restart (a first start writes them on, a player's "off" stays off), and the sound pauses with
// the game (time scale 0, the application paused) and goes on where it stopped.
#include "game/services/sound_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/toggle.hpp"
#include "game/core/cues.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/progression/quest.hpp"
#include "game/services/sound_bank.hpp"

using namespace engine;
using namespace cafe;

namespace {

const char* kFixture = CAFE_SOURCE_DIR "/tests/game/content/sound/cafe.json";

class CafeSound : public ::testing::Test {
  protected:
    CafeSound() : files(SceneFiles::DefaultContentDir()) {
        Prefs::Use(&store);
        Audio::Reset();
        auto device = std::make_unique<RecordingDevice>(Audio::mixer());
        recording = device.get();
        Audio::Install(std::move(device));
        Audio::AttachTo(engine);
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~CafeSound() override {
        Time::set_timeScale(1.0f);
        Audio::Reset();
        Prefs::Use(nullptr);
    }

    // A fresh scene from the fixture with the same store: a restart of the game. The sounds
    // are there from the end of its second frame.
    void Start(int frames = 2) {
        files.LoadFile(engine.NewScene("sound"), kFixture);
        engine.RunFrames(frames);
    }
    GameObject* Find(const std::string& id) { return engine.scene().FindByFileId(id); }
    // The switches as the player finds them: in the settings panel, opened (the game stands
    // still) and closed again with its own buttons.
    Toggle& SwitchOf(const char* name) {
        return *Find(std::string("settings/") + name)->GetComponent<Toggle>();
    }
    void OpenSettings() { Find("settings/open")->GetComponent<Button>()->Click(); }
    void CloseSettings() {
        Find("settings/close")->GetComponent<Button>()->Click();
        engine.Frame();
    }
    int MusicVoices() { return Audio::mixer().Voices(Bus::Music); }

    MemoryStore store;
    Engine engine;
    SceneFiles files;
    RecordingDevice* recording = nullptr;
};

TEST_F(CafeSound, EveryCueQuestAndButtonIsHeardAsItsOwnSound) {
    Start();
    SoundManager::Instance->SetMusic(false);  // what is heard is the cue alone
    for (int i = 0; i < kCueCount; ++i) {
        const Cue cue = static_cast<Cue>(i);
        recording->Clear();
        Cues::Raise(cue);
        engine.RunFrames(2);
        EXPECT_EQ(recording->Count(CueName(cue)), 1) << CueName(cue);
        EXPECT_GT(recording->peak(), 0.05f) << CueName(cue) << " makes no sound";
        engine.RunSeconds(1.0);
    }
    recording->Clear();
    Quest::questCompleteAction.Raise();
    Find("button")->GetComponent<Button>()->Click();
    engine.Frame();
    EXPECT_EQ(recording->Count(SoundBank::kQuestComplete), 1);
    EXPECT_EQ(recording->Count(CueName(Cue::Button)), 1);
}

TEST_F(CafeSound, SoundsAreMadeOnceTheFirstFrameIsDrawnAndTheMusicLoopsOnItsOwnBus) {
    Start(1);
    EXPECT_EQ(Audio::mixer().soundCount(), 0) << "the first frame waits for the sounds";
    engine.Frame();
    EXPECT_EQ(Audio::mixer().soundCount(), kCueCount + 2);
    ASSERT_EQ(MusicVoices(), 1);
    EXPECT_EQ(recording->Count(SoundBank::kMusic), 1);
    engine.RunSeconds(30.0);  // longer than the loop
    EXPECT_EQ(MusicVoices(), 1);
    EXPECT_GT(recording->lastPeak(), 0.0f);
}

TEST_F(CafeSound, PilePickupIsARunOfRisingClinksWithinTheCoinsCap) {
    Start();
    CashHolder& pile = *Find("till/pile")->GetComponent<CashHolder>();
    pile.LeaveMoney(30);
    engine.RunSeconds(3.0);
    ASSERT_TRUE(pile.readyToBePicked);
    ASSERT_EQ(pile.packsRbs.size(), 30u);
    recording->Clear();
    const Mixer::SoundId coin = Audio::mixer().Find(CueName(Cue::CoinPickup));
    const int cap = Audio::mixer().sound(coin)->maxVoices;
    Find("player")->transform().set_position(Find("till/pile")->transform().position());
    for (int frame = 0; frame < 120; ++frame) {
        engine.Frame();
        EXPECT_LE(Audio::mixer().Voices(coin), cap);
    }
    ASSERT_TRUE(pile.packsRbs.empty());
    const std::vector<float> pitches = recording->Pitches(CueName(Cue::CoinPickup));
    EXPECT_GT(pitches.size(), 5u);
    EXPECT_LT(pitches.size(), 30u) << "every pack of the pile clinked: noise, not a run";
    for (std::size_t i = 1; i < pitches.size(); ++i) EXPECT_GE(pitches[i], pitches[i - 1]);
    EXPECT_FLOAT_EQ(pitches.front(), 1.0f);
    EXPECT_FLOAT_EQ(pitches.back(), 2.0f) << "an octave up by the end of a run of thirty";

    // A pack a while after the run starts a new one, at the first pitch.
    engine.RunSeconds(1.0);
    recording->Clear();
    Cues::Raise(Cue::CoinPickup);
    EXPECT_EQ(recording->Pitches(CueName(Cue::CoinPickup)), std::vector<float>{1.0f});
}

TEST_F(CafeSound, FirstStartWritesBothSwitchesOnAndThePlayersOffStaysOff) {
    Start();
    EXPECT_EQ(store.GetInt("sounds", -1), 1);
    EXPECT_EQ(store.GetInt("music", -1), 1);

    MemoryStore quiet;
    quiet.SetInt("sounds", 0);
    quiet.SetInt("music", 0);
    Prefs::Use(&quiet);
    Start();
    EXPECT_EQ(quiet.GetInt("sounds", -1), 0);
    EXPECT_EQ(quiet.GetInt("music", -1), 0);
    EXPECT_EQ(MusicVoices(), 0);
    OpenSettings();
    EXPECT_FALSE(SwitchOf("sounds").isOn);
    EXPECT_FALSE(SwitchOf("music").isOn);
    CloseSettings();
    Prefs::Use(&store);
}

TEST_F(CafeSound, SwitchesSilenceSoundsAndMusicAreSavedAndSurviveARestart) {
    Start();
    OpenSettings();
    ASSERT_TRUE(SwitchOf("sounds").isOn);
    ASSERT_TRUE(SwitchOf("music").isOn);
    SwitchOf("music").Click();
    SwitchOf("sounds").Click();
    CloseSettings();
    EXPECT_EQ(store.GetInt("music", -1), 0);
    EXPECT_EQ(store.GetInt("sounds", -1), 0);
    engine.RunFrames(2);
    recording->Clear();
    Cues::Raise(Cue::OvenDone);
    engine.RunSeconds(1.0);
    EXPECT_EQ(recording->played().size(), 0u);
    EXPECT_EQ(recording->peak(), 0.0f) << "something is still heard";

    Start();  // the game again, with the same save
    ASSERT_NE(SoundManager::Instance, nullptr);
    EXPECT_FALSE(SoundManager::Instance->sounds);
    EXPECT_FALSE(SoundManager::Instance->music);
    recording->Clear();
    Cues::Raise(Cue::LevelUp);
    engine.RunSeconds(1.0);
    EXPECT_EQ(recording->peak(), 0.0f);

    OpenSettings();
    EXPECT_FALSE(SwitchOf("sounds").isOn);
    EXPECT_FALSE(SwitchOf("music").isOn);
    SwitchOf("music").Click();
    SwitchOf("sounds").Click();
    CloseSettings();
    Cues::Raise(Cue::LevelUp);
    engine.RunFrames(2);
    EXPECT_EQ(recording->Count(CueName(Cue::LevelUp)), 1);
    EXPECT_EQ(MusicVoices(), 1);
    EXPECT_EQ(store.GetInt("music", -1), 1);
    EXPECT_EQ(store.GetInt("sounds", -1), 1);
}

struct PauseCase {
    const char* name;
    void (*pause)(Engine&);
    void (*resume)(Engine&);
};

class SoundPauses : public CafeSound, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(SoundPauses, WithTheGameAndGoesOnWhereItStopped) {
    Start();
    engine.RunSeconds(1.0);
    ASSERT_GT(recording->lastPeak(), 0.0f);
    GetParam().pause(engine);
    engine.Frame();
    const double at = Audio::mixer().time();
    recording->Clear();
    Cues::Raise(Cue::CustomerHappy);
    for (int frame = 0; frame < 60; ++frame) engine.Frame();
    EXPECT_EQ(recording->peak(), 0.0f) << "heard while paused";
    EXPECT_EQ(recording->played().size(), 0u);
    EXPECT_EQ(Audio::mixer().time(), at);
    EXPECT_EQ(MusicVoices(), 1);

    GetParam().resume(engine);
    engine.RunFrames(2);
    EXPECT_GT(recording->lastPeak(), 0.0f);
    EXPECT_GT(Audio::mixer().time(), at);
    EXPECT_EQ(recording->Count(SoundBank::kMusic), 0) << "the music started over";
}

INSTANTIATE_TEST_SUITE_P(
    CafeSound, SoundPauses,
    ::testing::Values(PauseCase{"TimeScaleZero", [](Engine&) { Time::set_timeScale(0.0f); },
                                [](Engine&) { Time::set_timeScale(1.0f); }},
                      PauseCase{"ApplicationPaused",
                                [](Engine& e) { e.SetApplicationPaused(true); },
                                [](Engine& e) { e.SetApplicationPaused(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

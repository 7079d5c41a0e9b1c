#include "game/services/sound_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/selectable.hpp"
#include "game/progression/quest.hpp"
#include "game/services/saved_keys.hpp"
#include "game/services/sound_bank.hpp"

namespace cafe {

using namespace engine;

SoundManager* SoundManager::Instance = nullptr;

namespace {

// A switch as saved: absent on a first start (then written on), 0 off, anything else on.
bool ReadSwitch(const char* key) {
    if (!Prefs::HasKey(key)) Prefs::SetInt(key, 1);
    return Prefs::GetInt(key, 1) != 0;
}

}  // namespace

void SoundManager::Awake() {
    Instance = this;
    ReadSwitches();
}

void SoundManager::OnEnable() {
    Listen();
    ApplySwitches();
    ApplyPause();
}

void SoundManager::OnDisable() {
    StopListening();
    Audio::mixer().Stop(Audio::mixer().Find(SoundBank::kMusic));
    // Sound is no longer this manager's to hold: a scene without one is not left silent.
    if (pausedNow_) Audio::SetPaused(false);
    pausedNow_ = false;
}

void SoundManager::OnDestroy() {
    StopListening();
    if (Instance == this) Instance = nullptr;
}

void SoundManager::ReadSwitches() {
    sounds = ReadSwitch(SavedKeys::Sounds);
    music = ReadSwitch(SavedKeys::Music);
}

void SoundManager::ApplySwitches() {
    Mixer& mixer = Audio::mixer();
    mixer.SetBusGain(Bus::Sounds, std::clamp(soundsVolume, 0.0f, 1.0f));
    mixer.SetBusGain(Bus::Music, std::clamp(musicVolume, 0.0f, 1.0f));
    mixer.SetBusOn(Bus::Sounds, sounds);
    mixer.SetBusOn(Bus::Music, music);
    StartMusic();
}

void SoundManager::StartMusic() {
    Mixer& mixer = Audio::mixer();
    const Mixer::SoundId loop = mixer.Find(SoundBank::kMusic);
    if (loop >= 0 && music && isActiveAndEnabled() && mixer.Voices(loop) == 0) mixer.Play(loop);
}

void SoundManager::MakeSounds() {
    // Making them takes several milliseconds: the first frame is drawn without waiting for
    // them (nothing is heard in it). Made once a process; a fresh mixer (a new session, a
    // test) gets its copies again.
    if (soundsMade_ || ++lateSteps_ < 2) return;
    soundsMade_ = true;
    Mixer& mixer = Audio::mixer();
    for (const Sound& s : SoundBank::Effects())
        if (mixer.Find(s.name) < 0) mixer.Add(s);
    if (mixer.Find(SoundBank::kMusic) < 0) mixer.Add(SoundBank::MusicLoop());
    StartMusic();
}

void SoundManager::SetSounds(bool on) {
    sounds = on;
    Prefs::SetInt(SavedKeys::Sounds, on ? 1 : 0);
    Audio::mixer().SetBusOn(Bus::Sounds, on);
}

void SoundManager::SetMusic(bool on) {
    music = on;
    Prefs::SetInt(SavedKeys::Music, on ? 1 : 0);
    Audio::mixer().SetBusOn(Bus::Music, on);
    StartMusic();
}

// ---- what is heard ----------------------------------------------------------------------

void SoundManager::Listen() {
    StopListening();
    cueListener_ = Cues::raised.Subscribe([this](Cue cue) { Play(cue); });
    questListener_ = Quest::questCompleteAction.Subscribe(
        [] { Audio::mixer().Play(SoundBank::kQuestComplete); });
    clickListener_ = Selectable::clicked.Subscribe([this] { Play(Cue::Button); });
}

void SoundManager::StopListening() {
    if (cueListener_) Cues::raised.Unsubscribe(*cueListener_);
    if (questListener_) Quest::questCompleteAction.Unsubscribe(*questListener_);
    if (clickListener_) Selectable::clicked.Unsubscribe(*clickListener_);
    cueListener_.reset();
    questListener_.reset();
    clickListener_.reset();
}

float SoundManager::CoinPitch() {
    // Real time: a run is what the player hears as one, whatever the game's clock does.
    const double now = Time::realtimeSinceStartup();
    coinRun_ = now - lastCoin_ <= static_cast<double>(coinRunSeconds) ? coinRun_ + 1 : 0;
    lastCoin_ = now;
    const int steps = std::max(coinRunSteps, 1);
    return std::pow(2.0f,
                    static_cast<float>(std::min(coinRun_, steps)) / static_cast<float>(steps));
}

void SoundManager::Play(Cue cue) {
    const float pitch = cue == Cue::CoinPickup ? CoinPitch() : 1.0f;
    Audio::mixer().Play(CueName(cue), pitch);
}

bool SoundManager::PlaySound(const std::string& name) { return Audio::mixer().Play(name); }

// ---- pausing with the game --------------------------------------------------------------

void SoundManager::OnApplicationPause(bool paused) {
    applicationPaused_ = paused;
    // A hidden page may run no frame more: the sound stops now, not at the next late step.
    ApplyPause();
}

void SoundManager::LateUpdate() {
    ApplyPause();
    MakeSounds();
}

void SoundManager::ApplyPause() {
    const bool paused = applicationPaused_ || Time::timeScale() == 0.0f;
    if (paused == pausedNow_) return;
    pausedNow_ = paused;
    Audio::SetPaused(paused);
}

CAFE_REGISTER(SoundManager) {
    type.Base<Behaviour>()
        .Field("soundsVolume", &SoundManager::soundsVolume)
        .Field("musicVolume", &SoundManager::musicVolume)
        .Field("coinRunSeconds", &SoundManager::coinRunSeconds)
        .Field("coinRunSteps", &SoundManager::coinRunSteps)
        .Field("sounds", &SoundManager::sounds)
        .Field("music", &SoundManager::music)
        .Property<bool>("pausedNow", [](SoundManager& m) { return m.pausedNow(); })
        .Method("SetSounds", &SoundManager::SetSounds)
        .Method("SetMusic", &SoundManager::SetMusic)
        .Method("PlaySound", &SoundManager::PlaySound);
}

}  // namespace cafe

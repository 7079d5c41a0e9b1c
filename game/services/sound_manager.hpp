#pragma once
// SoundManager: the cafe's sound, on a long-lived object of the scene. It makes the cafe's own
// sounds once the first frame is drawn (once a process), hears the cues of the game, the quests'
// completions and the screen's buttons, plays the music loop, keeps the player's two switches
// ("sounds" and "music", read at start and written on change) and pauses the sound with the game:
// at time scale 0 (an open panel, a rewarded video) and while the application is paused (the window
// or the page hidden).
#include <optional>

#include "engine/core/component.hpp"
#include "engine/services/signal.hpp"
#include "game/core/cues.hpp"

namespace cafe {

class SoundManager : public engine::Behaviour {
  public:
    static SoundManager* Instance;

    float soundsVolume = 0.8f;    // level of the sounds bus
    float musicVolume = 0.35f;    // level of the music bus
    float coinRunSeconds = 0.3f;  // packs closer together than this are one run
    int coinRunSteps = 24;        // packs of a run until its clink has risen an octave
    bool sounds = true;           // the player's switch, as saved under "sounds"
    bool music = true;            // the player's switch, as saved under "music"

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // The player's switches: saved at once and heard at once.
    void SetSounds(bool on);
    void SetMusic(bool on);
    // The sound of a cue; the coin's pitch rises through a run of packs.
    void Play(Cue cue);
    // A sound of the bank by name (content's calls); false when it did not start.
    bool PlaySound(const std::string& name);

    // The game is paused as far as sound goes.
    bool pausedNow() const { return pausedNow_; }

  private:
    void ReadSwitches();
    void ApplySwitches();
    void StartMusic();
    void MakeSounds();
    void Listen();
    void StopListening();
    void ApplyPause();
    float CoinPitch();

    bool applicationPaused_ = false;
    bool pausedNow_ = false;
    std::optional<engine::Signal<Cue>::Id> cueListener_;
    std::optional<int> questListener_;
    std::optional<int> clickListener_;
    int lateSteps_ = 0;
    bool soundsMade_ = false;
    double lastCoin_ = -1e9;
    int coinRun_ = 0;
};

}  // namespace cafe

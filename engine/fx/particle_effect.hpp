#pragma once
// ParticleEffect: a small burst of coloured specks (money, sparkles, smoke, the sleeping
// sign over a worker). The game only plays, stops and recolours effects; the front end
// draws them from the fields below. With no window an effect is its state alone, read off
// the game clock (so it is exact whatever the order of steps, and frozen at time scale 0).
//
// Playing also plays the effects on active children (an effect is often a few layered
// ones). A non-looping effect stops by itself once `duration` seconds of game time have run;
// its specks then live `startLifetime` more seconds. Deactivating the object stops and clears
// it; with `playOnAwake` it plays again whenever it is activated.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class ParticleEffect : public Behaviour {
  public:
    Color startColor;
    float duration = 1;  // seconds of emission per play
    bool loop = false;   // emits until stopped
    bool playOnAwake = false;
    int burstCount = 12;      // specks thrown out at once when a play starts
    float rateOverTime = 0;   // further specks per second while playing
    float startSpeed = 2;     // world units per second
    float startSize = 0.15f;  // world units across
    float startLifetime = 0.6f;
    float gravityModifier = 0;  // 1: specks fall under normal gravity

    // Starts playing (and restarts a non-looping one that is playing: a new burst). Ignored
    // while the object is not active.
    void Play();
    // Stops emitting; the specks already out live on.
    void Stop();
    // Stops and removes every speck at once.
    void Clear();

    bool isPlaying() const;
    // Playing, or specks still out.
    bool isAlive() const;
    // Seconds of game time since the current play began (or the last one, once stopped).
    float time() const;
    // Plays so far: lets the front end start a new burst.
    std::uint64_t playCount() const { return run_.playCount; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    void PlaySelf();
    void StopSelf(bool clear);
    // When emission ends (or ended), in game time; infinite for a looping effect playing.
    double EmissionEnd() const;
    // What a copy does not take over: a copy starts stopped (and plays on awake if it should).
    struct RunState {
        bool started = false;  // played since the last clear
        bool stopped = false;  // Stop called since the last play
        double startedAt = 0;
        double stoppedAt = 0;
        std::uint64_t playCount = 0;
        RunState() = default;
        RunState(const RunState&) {}
        RunState& operator=(const RunState&) { return *this; }
    } run_;
};

}  // namespace engine

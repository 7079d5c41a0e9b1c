#pragma once
// LegacyAnimation: one clip played on a small object (the no-internet notice, a panel's alert),
// from its start with Play, optionally whenever the object is enabled. Its events call methods
// by name like an animator's; the renderer reads `time` and `isPlaying`.
#include <string>
#include <vector>

#include "engine/anim/animation_system.hpp"
#include "engine/anim/clip.hpp"

namespace engine {

class LegacyAnimation : public ClipPlayer {
  public:
    // Authored.
    std::string clip;  // the default clip's name
    float length = 1;
    bool loop = false;
    bool playAutomatically = true;  // plays each time the behaviour is enabled
    float speed = 1;
    std::vector<ClipEvent> events;

    // Plays the clip from its start (also when it is playing).
    void Play();
    // Stops and goes back to the start.
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return clipTime_.time; }
    float normalizedTime() const { return clipTime_.normalized(length); }

    void Advance(float dt) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool playing_ = false;
    ClipTime clipTime_;
    unsigned serial_ = 0;
    bool sorted_ = false;
};

}  // namespace engine

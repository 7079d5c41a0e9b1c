#pragma once
// Audio: the process's sound: one mixer and the device it plays on. The null device serves
// until a front end opens the system's own (`cafe play`, the page after its first touch);
// `cafe sim`, `cafe script` and the tests never do. The engine attached last pumps the device
// at the start of each frame with the real time that passed.
#include <memory>
#include <string>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/mixer.hpp"

namespace engine {

class Engine;

class Audio {
  public:
    static Mixer& mixer();
    static AudioDevice& device();

    // Opens the system's sound device. Where there is none the device in use stays, and
    // false comes back with the reason.
    static bool OpenSystemDevice(std::string* reason);
    // Replaces the device (a recording device in tests); null puts the null device back.
    static void Install(std::unique_ptr<AudioDevice> device);

    // The game paused or resumed (time scale 0, an advert, the window or the page hidden):
    // nothing is heard or started, and what played goes on where it stopped.
    static void SetPaused(bool paused);
    static bool paused();

    static void AttachTo(Engine& engine);
    static void Update(double realSeconds);

    // A fresh mixer on the null device, detached from any engine (tests, a session's end).
    static void Reset();
};

}  // namespace engine

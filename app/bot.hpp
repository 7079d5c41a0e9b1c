#pragma once
// Bot: a player in code for `cafe sim --bot`. It plays through the same input as a person
// (the held joystick, touches and swipes) and reads the scene only to decide where to go.
// A bot registers itself once (RegisterBot, at start-up); a build without one says so.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
}

namespace cafe::app {

class Bot {
  public:
    virtual ~Bot() = default;
    // Once the scene is loaded and started.
    virtual void Begin(engine::Engine& /*engine*/) {}
    // Before each frame: feeds the input that frame will see.
    virtual void BeforeFrame(engine::Engine& engine) = 0;
    // Lines for the run's summary (what it did, where it got stuck), name and value.
    virtual std::vector<std::pair<std::string, std::string>> Report() const { return {}; }
};

using BotFactory = std::unique_ptr<Bot> (*)();
void RegisterBot(BotFactory factory);
// Null when no bot is built in.
std::unique_ptr<Bot> MakeBot();

}  // namespace cafe::app

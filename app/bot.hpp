#pragma once
// Bot: a player in code for `cafe sim --bot`. It plays through the same input as a person
// (the held joystick, touches and swipes) and reads the scene only to decide where to go.
// A bot registers itself once (RegisterBot, at start-up); a build without one says so.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
}

namespace cafe::app {

// One line of a bot's summary: as the text summary prints it, and as `--json` gives it (a
// number, a text, or an object of named numbers).
struct BotFigure {
    std::string name;
    std::string text;
    nlohmann::json value;

    static BotFigure Number(std::string name, long long value);
    static BotFigure Text(std::string name, std::string value);
    // "a=1s b=2s" in the text, {"a": 1, "b": 2} in JSON.
    static BotFigure Numbers(std::string name,
                             const std::vector<std::pair<std::string, long long>>& values,
                             const std::string& unit);
};

class Bot {
  public:
    virtual ~Bot() = default;
    // Once the scene is loaded and started.
    virtual void Begin(engine::Engine& /*engine*/) {}
    // Before each frame: feeds the input that frame will see.
    virtual void BeforeFrame(engine::Engine& engine) = 0;
    // Lines for the run's summary (what it did, where it got stuck).
    virtual std::vector<BotFigure> Report() const { return {}; }
};

using BotFactory = std::unique_ptr<Bot> (*)();
void RegisterBot(BotFactory factory);
// Null when no bot is built in.
std::unique_ptr<Bot> MakeBot();

}  // namespace cafe::app

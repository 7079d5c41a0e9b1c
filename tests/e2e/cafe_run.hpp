#pragma once
// A run of the cafe scene for the end-to-end tests: the same session `cafe sim` opens (store,
// engine at 1/60 s, local services, the content folder), the cafe loaded from its build index
// with its start steps run, and optionally the built-in bot at the joystick.
#include <memory>
#include <string>

#include "app/bot.hpp"
#include "app/session.hpp"
#include "engine/core/engine.hpp"
#include "engine/store/store.hpp"

namespace cafe_test {

class CafeRun {
  public:
    static constexpr int kCafeScene = 1;

    explicit CafeRun(std::unique_ptr<engine::Store> store, std::uint64_t seed = 1);
    // The same session with a scene file (a fixture) instead of the cafe.
    CafeRun(std::unique_ptr<engine::Store> store, const std::string& sceneFile,
            std::uint64_t seed = 1);

    engine::Engine& engine() { return session_->engine(); }
    engine::Scene& scene() { return engine().scene(); }
    engine::Store& store() { return session_->store(); }

    // One frame, with the bot (if any) feeding its input first.
    void Frame();
    void RunSeconds(double seconds);
    // Frames until the game's own clock has gone on by `seconds` (a rewarded video stands it
    // still), for at most `limit` times as many frames as that would take unfrozen; false
    // when the limit came first.
    bool RunGameSeconds(double seconds, double limit = 20);
    bool hasBot() const { return bot_ != nullptr; }
    void AddBot();
    // The bot lets go of the game (its last input stays as it was).
    void DropBot() { bot_.reset(); }

  private:
    void Open(std::unique_ptr<engine::Store> store, std::uint64_t seed);
    std::unique_ptr<cafe::app::Session> session_;
    std::unique_ptr<cafe::app::Bot> bot_;
};

}  // namespace cafe_test

/*
 * Opens a game session over a given store, loads one scene into it and steps it frame by frame for
 * the tests. Both constructors call Open first, because engine() and scene() go through session_,
 * which is null until then. They run the pending starts before returning, so a test sees a started
 * scene before its first frame.
 */
#include "tests/e2e/cafe_run.hpp"

#include <cmath>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/services/service_settings.hpp"

namespace cafe_test {

CafeRun::CafeRun(std::unique_ptr<engine::Store> store, std::uint64_t seed) {
    Open(std::move(store), seed);
    engine().LoadSceneNow(kCafeScene);
    scene().RunPendingStarts();
}

CafeRun::CafeRun(std::unique_ptr<engine::Store> store, const std::string& sceneFile,
                 std::uint64_t seed) {
    Open(std::move(store), seed);
    const std::filesystem::path file(sceneFile);
    session_->scenes().LoadFile(engine().NewScene(file.stem().string()), file);
    scene().RunPendingStarts();
}

void CafeRun::Open(std::unique_ptr<engine::Store> store, std::uint64_t seed) {
    // As in `cafe sim`: the game's console lines are kept, not printed.
    engine::Log::SetEcho(false);
    // These options only choose the services; the store is the caller's, so a run over a save file
    // gets a memory run's services too.
    cafe::app::StoreOptions memory;
    memory.memory = true;
    session_ = std::make_unique<cafe::app::Session>(std::move(store),
                                                    cafe::app::ServicesFor(memory), seed);
}

void CafeRun::AddBot() {
    bot_ = cafe::app::MakeBot();
    if (bot_) bot_->Begin(engine());
}

void CafeRun::Frame() {
    if (bot_) bot_->BeforeFrame(engine());
    engine().Frame();
}

void CafeRun::RunSeconds(double seconds) {
    const float frameTime = engine().fixedFrameTime().value_or(1.0f / 60.0f);
    // Counts frames, not game time: 90 seconds at 1/60 is 5400 frames, even if the clock stands
    // still.
    const long frames = std::lround(seconds / frameTime);
    for (long i = 0; i < frames; ++i) Frame();
}

bool CafeRun::RunGameSeconds(double seconds, double limit) {
    const float frameTime = engine().fixedFrameTime().value_or(1.0f / 60.0f);
    const long most = std::lround(seconds * limit / frameTime);
    const double end = engine::Time::time() + seconds;
    for (long i = 0; i < most; ++i) {
        if (engine::Time::time() >= end) return true;
        Frame();
    }
    // The loop tests the clock only before a frame, so the last one is judged here.
    return engine::Time::time() >= end;
}

}  // namespace cafe_test

#include "tests/e2e/cafe_run.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/services/service_settings.hpp"
#include "game/progression/tutorial.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe_test {

CafeRun::CafeRun(std::unique_ptr<engine::Store> store, std::uint64_t seed) {
    // As in `cafe sim`: the game's console lines are kept, not printed.
    engine::Log::SetEcho(false);
    cafe::app::StoreOptions memory;
    memory.memory = true;
    session_ = std::make_unique<cafe::app::Session>(std::move(store),
                                                    cafe::app::ServicesFor(memory), seed);
    engine().LoadSceneNow(kCafeScene);
    scene().RunPendingStarts();
}

void CafeRun::AddBot() {
    // As in `cafe sim --bot`: the bot does not follow the tutorial yet, so it plays a fresh
    // cafe with the tutorial finished.
    if (!store().HasKey(cafe::SavedKeys::TutorStage))
        store().SetInt(cafe::SavedKeys::TutorStage, cafe::Tutorial::kFinishedStage);
    bot_ = cafe::app::MakeBot();
    if (bot_) bot_->Begin(engine());
}

void CafeRun::Frame() {
    if (bot_) bot_->BeforeFrame(engine());
    engine().Frame();
}

void CafeRun::RunSeconds(double seconds) {
    const float frameTime = engine().fixedFrameTime().value_or(1.0f / 60.0f);
    const long frames = std::lround(seconds / frameTime);
    for (long i = 0; i < frames; ++i) Frame();
}

}  // namespace cafe_test

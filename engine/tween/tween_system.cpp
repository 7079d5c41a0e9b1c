#include "engine/tween/tween_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
// Frame times are floats summed into a double clock: 25 frames of 0.02 s fall a hair short of
// 0.5 s. A tween ends in the frame whose time reaches its end within this much.
constexpr double kEndTolerance = 1e-6;
}  // namespace

TweenSystem::~TweenSystem() = default;

TweenHandle TweenSystem::Add(const std::shared_ptr<Tween>& tween) {
    if (!tween) return {};
    if (Engine* e = Engine::TryCurrent()) {
        tween->startTime = e->clock().time;
        tween->startFrame = e->clock().frameCount;
    }
    tween->lastElapsed = 0;
    tween->finished = false;
    tweens_.push_back(tween);
    return TweenHandle(tween);
}

void TweenSystem::FrameStep(float /*delta*/) {
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    const Clock& c = e->clock();
    ++depth_;
    // Tweens started by a callback during this walk wait for the next frame.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<Tween> t = tweens_[i];  // a callback may grow the list
        if (t->finished) continue;
        if (!t->TargetAlive()) {
            t->finished = true;  // quietly: no callback for a destroyed target
            continue;
        }
        if (t->startFrame >= c.frameCount) continue;
        const double elapsed = c.time - t->startTime;
        // Under a time scale of 0 nothing advances, and nothing is written.
        if (elapsed <= t->lastElapsed) continue;
        t->lastElapsed = elapsed;
        Advance(*t, elapsed);
    }
    --depth_;
    if (depth_ == 0)
        tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                     [](const std::shared_ptr<Tween>& t) { return t->finished; }),
                      tweens_.end());
}

void TweenSystem::Advance(Tween& t, double elapsed) {
    if (t.duration <= 0 || elapsed + kEndTolerance >= t.totalDuration()) {
        t.Kill(true);
        return;
    }
    const double loop = std::floor(elapsed / t.duration);
    float progress = static_cast<float>((elapsed - loop * t.duration) / t.duration);
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (t.loopType == LoopType::Yoyo && static_cast<long long>(loop) % 2 == 1)
        progress = 1.0f - progress;
    t.Apply(progress, Evaluate(t.ease, progress));
}

int TweenSystem::KillAll(const Object& target, bool complete) {
    int n = 0;
    // By index: a completion callback may start new tweens on the same target.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween> t = tweens_[i];
        if (t->finished || t->target.get() != &target) continue;
        ++n;
        t->Kill(complete);
    }
    return n;
}

int TweenSystem::CountOn(const Object& target) const {
    int n = 0;
    for (auto& t : tweens_)
        if (!t->finished && t->TargetAlive() && t->target.get() == &target) ++n;
    return n;
}

int TweenSystem::activeCount() const {
    int n = 0;
    for (auto& t : tweens_)
        if (!t->finished && t->TargetAlive()) ++n;
    return n;
}

TweenSystem* TweenSystem::For(const Component& c) {
    Scene* s = c.gameObject().scene();
    return s ? &s->System<TweenSystem>() : nullptr;
}

}  // namespace engine

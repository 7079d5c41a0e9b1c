/*
 * Works out how long a tween runs and where it leaves its value, ends it, and gives callers a
 * handle that holds only a weak pointer. Each handle call locks that pointer first, so once the
 * tween is freed the setters and Kill do nothing and the getters return zero or false.
 */
#include "engine/tween/tween.hpp"

#include <limits>

namespace engine {

double Tween::totalDuration() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(duration) * (loops < 1 ? 1 : loops);
}

bool Tween::endsAtEnd() const {
    if (loopType != LoopType::Yoyo || loops < 0) return true;
    // Three yoyo loops go there, back and there, finishing at the end; two finish at the start.
    return (loops < 1 ? 1 : loops) % 2 == 1;
}

void Tween::Kill(bool complete) {
    if (finished) return;
    // Set before anything is written or called, so a Kill from inside the callback returns at
    // once.
    finished = true;
    if (!complete || !TargetAlive()) return;
    ApplyExact(endsAtEnd());
    // Moved out first: the callback may start tweens or kill this one through a handle.
    auto callback = std::move(onComplete);
    onComplete = nullptr;
    if (callback) callback();
}

bool TweenHandle::active() const {
    auto t = tween_.lock();
    return t && !t->finished && t->TargetAlive();
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto t = tween_.lock(); t && !t->finished) t->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto t = tween_.lock()) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto t = tween_.lock()) {
        t->loops = loops == 0 ? 1 : loops;
        t->loopType = type;
    }
    return *this;
}

void TweenHandle::Kill(bool complete) {
    if (auto t = tween_.lock()) t->Kill(complete);
}

double TweenHandle::elapsed() const {
    auto t = tween_.lock();
    return t && !t->finished ? t->lastElapsed : 0.0;
}

float TweenHandle::duration() const {
    auto t = tween_.lock();
    return t ? t->duration : 0.0f;
}

}  // namespace engine

/*
 * Playback is a few timestamps compared with the game clock, with no per-frame step. PlaySelf
 * records a start, StopSelf an early end or a clear, and EmissionEnd turns these into the moment
 * that isPlaying and isAlive measure against.
 */
#include "engine/fx/particle_effect.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace engine {

void ParticleEffect::Play() {
    // Only the object is tested here: a disabled effect on an active object still starts its
    // children, while PlaySelf skips the effect itself.
    if (!gameObject().activeInHierarchy()) return;
    for (ParticleEffect* e : GetComponentsInChildren<ParticleEffect>()) e->PlaySelf();
}

void ParticleEffect::Stop() {
    for (ParticleEffect* e : GetComponentsInChildren<ParticleEffect>(true)) e->StopSelf(false);
}

void ParticleEffect::Clear() {
    for (ParticleEffect* e : GetComponentsInChildren<ParticleEffect>(true)) e->StopSelf(true);
}

void ParticleEffect::PlaySelf() {
    if (!isActiveAndEnabled()) return;
    // A looping effect already playing keeps its start time and play count, so no new burst
    // begins.
    if (loop && isPlaying()) return;
    run_.started = true;
    run_.stopped = false;
    run_.startedAt = Time::time();
    ++run_.playCount;
}

void ParticleEffect::StopSelf(bool clear) {
    if (clear) {
        // The play count stays, so the next play still gets a new number.
        run_.started = false;
        return;
    }
    // A late stop must not move the end. With duration 1 and lifetime 0.6, a stop at 1.5 seconds
    // would otherwise keep the effect alive until 2.1 instead of 1.6.
    if (!isPlaying()) return;
    run_.stopped = true;
    run_.stoppedAt = Time::time();
}

double ParticleEffect::EmissionEnd() const {
    // Tested before `loop`, so that a stopped looping effect gets a finite end.
    if (run_.stopped) return run_.stoppedAt;
    if (loop) return std::numeric_limits<double>::infinity();
    return run_.startedAt + std::max(0.0f, duration);
}

bool ParticleEffect::isPlaying() const { return run_.started && Time::time() < EmissionEnd(); }

bool ParticleEffect::isAlive() const {
    return run_.started && Time::time() < EmissionEnd() + std::max(0.0f, startLifetime);
}

float ParticleEffect::time() const {
    if (!run_.started) return 0;
    return static_cast<float>(std::max(0.0, Time::time() - run_.startedAt));
}

void ParticleEffect::OnEnable() {
    // Starts this effect alone; children follow their own `playOnAwake`.
    if (playOnAwake) PlaySelf();
}

void ParticleEffect::OnDisable() { StopSelf(true); }

CAFE_REGISTER(ParticleEffect) {
    type.Base<Behaviour>()
        .Field("startColor", &ParticleEffect::startColor)
        .Field("duration", &ParticleEffect::duration)
        .Field("loop", &ParticleEffect::loop)
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Field("burstCount", &ParticleEffect::burstCount)
        .Field("rateOverTime", &ParticleEffect::rateOverTime)
        .Field("startSpeed", &ParticleEffect::startSpeed)
        .Field("startSize", &ParticleEffect::startSize)
        .Field("startLifetime", &ParticleEffect::startLifetime)
        .Field("gravityModifier", &ParticleEffect::gravityModifier)
        .Property<bool>("isPlaying", [](ParticleEffect& e) { return e.isPlaying(); })
        .Property<bool>("isAlive", [](ParticleEffect& e) { return e.isAlive(); })
        .Method("Play", &ParticleEffect::Play)
        .Method("Stop", &ParticleEffect::Stop)
        .Method("Clear", &ParticleEffect::Clear);
}

}  // namespace engine

/*
 * Plays one clip by stepping a ClipTime through AdvanceClip and handing each event it passes to
 * SendClipEvent. Play and Stop bump serial_, so Advance can tell when an event's method has
 * restarted or stopped the clip in the middle of a step.
 */
#include "engine/anim/legacy_animation.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"

namespace engine {

void LegacyAnimation::Play() {
    // Sorted once, at the first Play: AdvanceClip stops looking at the first event past its
    // window. Events added later are not sorted in.
    if (!sorted_) {
        SortEvents(events);
        sorted_ = true;
    }
    clipTime_ = ClipTime{};
    if (Engine* e = Engine::TryCurrent()) clipTime_.startFrame = e->clock().frameCount;
    playing_ = true;
    ++serial_;
}

void LegacyAnimation::Stop() {
    playing_ = false;
    clipTime_ = ClipTime{};
    ++serial_;
}

void LegacyAnimation::Advance(float dt) {
    if (!playing_) return;
    Engine* e = Engine::TryCurrent();
    if (e && clipTime_.startFrame == e->clock().frameCount) return;
    const float step = dt * speed;
    if (step <= 0) return;
    const unsigned serial = serial_;
    AdvanceClip(clipTime_, step, length, loop, events, [&](const ClipEvent& ev) {
        SendClipEvent(*this, ev, clip);
        return serial_ == serial && playing_ && isActiveAndEnabled();
    });
    // After a changed serial, playing_ belongs to the newer Play or Stop and must be left alone.
    if (serial_ == serial && clipTime_.ended) playing_ = false;
}

void LegacyAnimation::OnEnable() {
    ClipPlayer::OnEnable();
    if (playAutomatically) Play();
}

void LegacyAnimation::OnDisable() {
    ClipPlayer::OnDisable();
    Stop();
}

CAFE_REGISTER(LegacyAnimation) {
    type.Base<ClipPlayer>()
        .Field("clip", &LegacyAnimation::clip)
        .Field("length", &LegacyAnimation::length)
        .Field("loop", &LegacyAnimation::loop)
        .Field("playAutomatically", &LegacyAnimation::playAutomatically)
        .Field("speed", &LegacyAnimation::speed)
        .Field("events", &LegacyAnimation::events)
        .Method("Play", &LegacyAnimation::Play)
        .Method("Stop", &LegacyAnimation::Stop);
}

}  // namespace engine

/*
 * Keeps the enabled clip players in a list and advances them once a frame. A player joins in
 * OnEnable and leaves in OnDisable, and its slot_ says where it stands. Leaving only empties the
 * place; FrameStep closes the gaps after its walk, so indices hold while clip events run.
 */
#include "engine/anim/animation_system.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace engine {

void ClipPlayer::OnEnable() {
    if (Scene* s = gameObject().scene()) s->System<AnimationSystem>().Add(*this);
}

void ClipPlayer::OnDisable() {
    if (Scene* s = gameObject().scene())
        if (auto* system = s->FindSystem<AnimationSystem>()) system->Remove(*this);
}

AnimationSystem::~AnimationSystem() {
    // A player that outlives the system must not keep its old place, or a later Add would turn it
    // away.
    for (auto& p : players_)
        if (ClipPlayer* c = p.get()) c->slot_ = -1;
}

void AnimationSystem::Add(ClipPlayer& player) {
    if (player.slot_ >= 0) return;
    player.slot_ = static_cast<int>(players_.size());
    players_.emplace_back(&player);
}

void AnimationSystem::Remove(ClipPlayer& player) {
    if (player.slot_ < 0 || static_cast<std::size_t>(player.slot_) >= players_.size()) return;
    players_[static_cast<std::size_t>(player.slot_)].reset();
    player.slot_ = -1;
}

int AnimationSystem::playerCount() const {
    return static_cast<int>(
        std::count_if(players_.begin(), players_.end(),
                      [](const Ref<ClipPlayer>& p) { return static_cast<bool>(p); }));
}

void AnimationSystem::FrameStep(float delta) {
    // A step started from within the walk would advance players twice and compact the list under
    // the outer loop.
    if (stepping_) return;
    stepping_ = true;
    // Players enabled by a clip event during this walk start with the next frame.
    const std::size_t n = players_.size();
    for (std::size_t i = 0; i < n; ++i) {
        ClipPlayer* p = players_[i].get();
        if (p && p->isActiveAndEnabled()) p->Advance(delta);
    }
    stepping_ = false;
    Compact();
}

// Keeps the order: [A, empty, C] becomes [A, C], and C's slot_ goes from 2 to 1.
void AnimationSystem::Compact() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < players_.size(); ++r) {
        ClipPlayer* p = players_[r].get();
        if (!p) continue;
        p->slot_ = static_cast<int>(w);
        if (w != r) players_[w] = players_[r];
        ++w;
    }
    players_.resize(w);
}

CAFE_REGISTER(ClipPlayer) { type.Base<Behaviour>(); }

}  // namespace engine

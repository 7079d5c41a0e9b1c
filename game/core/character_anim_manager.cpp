#include "game/core/character_anim_manager.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/navagent.hpp"

namespace cafe {

using namespace engine;

void CharacterAnimManager::Start() {
    anim = GetComponent<Animator>();
    agent = GetComponentInParent<NavAgent>(true);
}

void CharacterAnimManager::Update() {
    NavAgent* walker = agent.get();
    if (!walker) return;
    agentVelocity = Magnitude(walker->velocity());
    // Only an agent standing exactly still counts as stopped, so a slow final approach keeps
    // the run going; the animator is written only when the state flips.
    if (agentVelocity == 0 && run) {
        run = false;
        if (Animator* a = anim.get()) a->SetBool("isRunning", false);
    } else if (agentVelocity != 0 && !run) {
        run = true;
        if (Animator* a = anim.get()) a->SetBool("isRunning", true);
    }
}

void CharacterAnimManager::StopAnim() { isAnimation = false; }

void CharacterAnimManager::AnimationCenter() { isAnimationCenter = true; }

CAFE_REGISTER(CharacterAnimManager) {
    type.Base<Behaviour>()
        .Field("anim", &CharacterAnimManager::anim)
        .Field("agent", &CharacterAnimManager::agent)
        .Field("run", &CharacterAnimManager::run)
        .Field("isAnimation", &CharacterAnimManager::isAnimation)
        .Field("isAnimationCenter", &CharacterAnimManager::isAnimationCenter)
        .Field("agentVelocity", &CharacterAnimManager::agentVelocity)
        .Method("StopAnim", &CharacterAnimManager::StopAnim)
        .Method("AnimationCenter", &CharacterAnimManager::AnimationCenter);
}

}  // namespace cafe

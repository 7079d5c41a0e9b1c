/*
 * Turns the joystick's deflection into destinations for the navigation agent, which does the
 * actual walking. Update replaces the destination each frame the stick is held, while GoTo sets
 * one from code; both write to the same agent, so the latest call decides where it heads.
 */
#include "game/core/player_movement.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/ui/joystick.hpp"

namespace cafe {

using namespace engine;

// Without an agent the component stays idle: Update returns early, and GoTo only re-centres the
// stick.
void PlayerMovement::Start() {
    agent = GetComponent<NavAgent>();
    if (!agent) Log::Info("PlayerMovement on '{}': no navigation agent on the object", name());
    // The joystick lives on its own canvas; a scene that does not point at it gets its first.
    if (!joystick && gameObject().scene())
        joystick = gameObject().scene()->FindObjectOfType<Joystick>();
}

void PlayerMovement::Update() {
    NavAgent* walker = agent.get();
    Joystick* stick = joystick.get();
    if (!walker || !stick) return;
    if (ApproxEqual(stick->Direction(), Vector2(0, 0))) {
        // The flag limits the clearing to one frame per release, so a path set by GoTo while the
        // player is already resting is not wiped every frame.
        if (!stay) {
            stay = true;
            walker->ResetPath();
        }
        return;
    }
    const float s = invert ? -1.0f : 1.0f;
    // Stick axes map to world X and Z. A deflection of (0.5, -1) with mult 2 and invert on gives
    // an offset of (-1, 0, 2).
    const Vector3 ahead(stick->Horizontal() * mult * s, 0, stick->Vertical() * mult * s);
    walker->SetDestination(transform().position() + ahead);
    stay = false;
}

void PlayerMovement::GoTo(Vector3 target) {
    // A stick still deflected would make the next Update overwrite this destination.
    if (Joystick* stick = joystick.get()) stick->ResetDirection();
    if (NavAgent* walker = agent.get()) walker->SetDestination(target);
}

void PlayerMovement::GoTo(const Transform& target) { GoTo(target.position()); }

void PlayerMovement::GoTo(GameObject* target) {
    if (target) GoTo(target->transform().position());
}

CAFE_REGISTER(PlayerMovement) {
    type.Base<Behaviour>()
        .Field("agent", &PlayerMovement::agent)
        .Field("joystick", &PlayerMovement::joystick)
        .Field("mult", &PlayerMovement::mult)
        .Field("invert", &PlayerMovement::invert)
        .Field("stay", &PlayerMovement::stay)
        .Method("GoTo", static_cast<void (PlayerMovement::*)(GameObject*)>(&PlayerMovement::GoTo));
}

}  // namespace cafe

/*
 * Walks a passer-by endlessly round a list of points. InitClient takes the points, settles the
 * look and speed and sends it off; from then on FixedUpdate asks GoToNextPoint for another target
 * whenever the current one is nearly reached. destPoint carries the progress and is the index of
 * the point to be used next, not the one being walked to.
 */
#include "game/customers/client_crowd.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/navagent.hpp"

namespace cafe {

using engine::Vector3;

void ClientCrowd::InitClient(const std::vector<engine::Ref<engine::Transform>>& newPoints) {
    points = newPoints;
    engine::Random& random = engine::Random::Get();
    if (!variants.empty()) {
        const int k = random.Int(0, static_cast<int>(variants.size()) - 1);
        for (int i = 0; i < static_cast<int>(variants.size()); ++i) {
            engine::GameObject* look = variants[static_cast<std::size_t>(i)].get();
            if (!look) continue;
            look->SetActive(i == k);
            // The unused looks are hidden at once but destroyed only 3 seconds later.
            if (i != k) engine::Destroy(*look, 3.0f);
        }
    }
    anim = GetComponentInChildren<engine::Animator>();
    agent = GetComponent<engine::NavAgent>();
    if (agent) {
        agent->autoBraking = false;
        agent->speed += random.Float(-1, 1);
    }
    GoToNextPoint();
}

void ClientCrowd::GoToNextPoint() {
    if (points.empty() || !agent) return;
    // A new list may be shorter than the old one, so an index outside it restarts the circuit at
    // 0.
    if (destPoint < 0 || destPoint >= static_cast<int>(points.size())) destPoint = 0;
    if (const engine::Transform* point = points[static_cast<std::size_t>(destPoint)].get()) {
        // x before z, so that a seed gives the same walk whichever compiler built the game.
        engine::Random& random = engine::Random::Get();
        const float x = random.Float(-1, 1);
        const float z = random.Float(-1, 1);
        agent->SetDestination(point->position() + Vector3(x, 0, z));
    }
    // Advances even when the point is gone, so a missing point is skipped. With 3 points the index
    // runs 0, 1, 2, 0.
    destPoint = (destPoint + 1) % static_cast<int>(points.size());
}

void ClientCrowd::FixedUpdate() {
    if (!agent || points.empty()) return;
    // The distance counts only once the path is ready.
    if (!agent->pathPending() && agent->remainingDistance() < kArriveDistance) GoToNextPoint();
}

CAFE_REGISTER(ClientCrowd) {
    type.Base<engine::Behaviour>()
        .Field("agent", &ClientCrowd::agent)
        .Field("variants", &ClientCrowd::variants)
        .Field("points", &ClientCrowd::points)
        .Field("destPoint", &ClientCrowd::destPoint)
        .Field("anim", &ClientCrowd::anim)
        .Method("GoToNextPoint", &ClientCrowd::GoToNextPoint);
}

}  // namespace cafe

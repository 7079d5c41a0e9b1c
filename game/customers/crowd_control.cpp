/*
 * Builds the list of points from the object's children, then schedules one timed call per
 * passer-by, with the delays worked out up front. Each call picks a point, creates a copy of the
 * template near it and hands that copy the list of points.
 */
#include "game/customers/crowd_control.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "game/customers/client_crowd.hpp"

namespace cafe {

using engine::Vector3;

// Integer division drops the tenths: i = 0, 1 and 2 give 0, i = 3 to 6 give 1 (10/10 to 19/10), i
// = 7 gives 2 (22/10).
int CrowdControl::SpawnDelay(int i) { return (3 * i + 1) / 10; }

void CrowdControl::Start() {
    points.clear();
    for (engine::Transform* child : transform().children()) points.emplace_back(child);
    for (int i = 0; i < toSpawn; ++i) Invoke("SpawnClient", static_cast<float>(SpawnDelay(i)));
}

void CrowdControl::SpawnClient() {
    if (points.empty() || !clientTemplate) {
        engine::Log::Info("CrowdControl '{}': no points or no passer-by template", name());
        return;
    }
    engine::Random& random = engine::Random::Get();
    const int index = random.Int(0, static_cast<int>(points.size()) - 1);
    const engine::Transform* point = points[static_cast<std::size_t>(index)].get();
    // A point whose object is gone costs the crowd one passer-by, as the call is not repeated.
    if (!point) return;
    // x before z, so that a seed gives the same crowd whichever compiler built the game.
    const float x = random.Float(-1, 1);
    const float z = random.Float(-1, 1);
    const Vector3 at = point->position() + Vector3(x, 0, z);
    engine::GameObject& passerby =
        engine::Instantiate(*clientTemplate, at, engine::Identity(), &transform());
    if (auto* crowd = passerby.GetComponent<ClientCrowd>()) crowd->InitClient(points);
}

CAFE_REGISTER(CrowdControl) {
    type.Base<engine::Behaviour>()
        .Field("clientTemplate", &CrowdControl::clientTemplate)
        .Field("points", &CrowdControl::points)
        .Field("toSpawn", &CrowdControl::toSpawn)
        .Method("SpawnClient", &CrowdControl::SpawnClient);
}

}  // namespace cafe

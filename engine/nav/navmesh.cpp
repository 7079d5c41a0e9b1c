/*
 * Forwards static path and nearest-point queries to the NavSystem of the current engine's scene.
 */
#include "engine/nav/navmesh.hpp"

#include "engine/core/engine.hpp"
#include "engine/nav/navsystem.hpp"

namespace engine {

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, NavPath& path) {
    // Cleared before the engine check, so that without an engine no earlier corners remain.
    path.Clear();
    Engine* engine = Engine::TryCurrent();
    if (!engine) return false;
    return engine->scene().System<NavSystem>().CalculatePath(from, to, path);
}

bool NavMesh::SamplePosition(Vector3 p, float maxDistance, Vector3& hit) {
    Engine* engine = Engine::TryCurrent();
    // Unlike the path above, `hit` is left untouched here.
    if (!engine) return false;
    return engine->scene().System<NavSystem>().SamplePosition(p, maxDistance, hit);
}

}  // namespace engine

/*
 * Gives access to the current engine's clock through one helper; while there is no engine, a
 * static default Clock stands in, so the calls still work.
 */
#include "engine/core/time.hpp"

#include "engine/core/engine.hpp"

namespace engine::Time {

namespace {
Clock& clock() {
    static Clock none;
    Engine* e = Engine::TryCurrent();
    return e ? e->clock() : none;
}
}  // namespace

float deltaTime() {
    const Clock& c = clock();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float unscaledDeltaTime() { return clock().unscaledDeltaTime; }
float fixedDeltaTime() { return clock().fixedDeltaTime; }
float timeScale() { return clock().timeScale; }
// A negative value is stored as 0: -1 becomes 0, while 0.5 stays 0.5.
void set_timeScale(float value) { clock().timeScale = value < 0 ? 0 : value; }
double time() {
    const Clock& c = clock();
    return c.inFixedStep ? c.fixedTime : c.time;
}
double unscaledTime() { return clock().unscaledTime; }
double realtimeSinceStartup() { return clock().realtime; }
std::uint64_t frameCount() { return clock().frameCount; }

}  // namespace engine::Time

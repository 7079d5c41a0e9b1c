#pragma once
// The engine's clocks, read by behaviours. Inside a physics step deltaTime() is the fixed
// step length, as everywhere else it is the scaled frame time.
#include <cstdint>

namespace engine {

struct Clock {
    double time = 0;  // scaled game time since start
    double unscaledTime = 0;
    double realtime = 0;   // real time since start (simulated in deterministic mode)
    double fixedTime = 0;  // game time at the last physics step
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // at most this much game time per frame
    std::uint64_t frameCount = 0;
    std::uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

namespace Time {
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
float timeScale();
void set_timeScale(float value);
double time();
double unscaledTime();
double realtimeSinceStartup();
std::uint64_t frameCount();
}  // namespace Time

}  // namespace engine

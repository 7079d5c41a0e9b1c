#pragma once
// A small scene with a fixed frame time for the tween tests, and readable vector output.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/engine.hpp"
#include "engine/tween/tween_system.hpp"

namespace glm {
inline void PrintTo(const vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace glm

namespace engine::testing {

// The same rotation within `tolerance` per quaternion component (either sign of the quaternion).
inline bool SameRotation(Quaternion a, Quaternion b, float tolerance = 1e-5f) {
    if (glm::dot(a, b) < 0) b = -b;
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

class TweenScene : public ::testing::Test {
  protected:
    explicit TweenScene(float frameTime = 1.0f / 60.0f) { engine.SetFixedFrameTime(frameTime); }

    GameObject& Make(const std::string& name, Vector3 position = {0, 0, 0},
                     Transform* parent = nullptr) {
        GameObject& o = engine.scene().Create(name, parent);
        o.transform().set_localPosition(position);
        return o;
    }
    TweenSystem& tweens() { return engine.scene().System<TweenSystem>(); }
    // Frames run until the handle reads as ended (at most `limit`).
    int FramesUntilEnded(const TweenHandle& h, int limit = 10000) {
        int frames = 0;
        while (h.active() && frames < limit) {
            engine.Frame();
            ++frames;
        }
        return frames;
    }

    Engine engine;
};

}  // namespace engine::testing

#pragma once
// FPSHandler: a frame-rate label. Every frame it writes the frame rate of the frame just run
// (1 / the unscaled frame time, to the nearest whole number, halves to the even one) into the
// text label on its object.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Text;
}

namespace cafe {

class FPSHandler : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> fpsDisplay;  // the label on this object, taken at start

    void Start() override;
    void Update() override;

    // The number written for a frame of `unscaledDelta` seconds; -1 for a frame of no time.
    static long long FrameRate(float unscaledDelta);
};

}  // namespace cafe

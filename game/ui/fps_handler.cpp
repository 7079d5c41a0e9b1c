#include "game/ui/fps_handler.hpp"

#include <cmath>
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/text.hpp"

namespace cafe {

using namespace engine;

void FPSHandler::Start() { fpsDisplay = GetComponent<Text>(); }

long long FPSHandler::FrameRate(float unscaledDelta) {
    if (!(unscaledDelta > 0)) return -1;
    // nearbyint rounds in the default mode: to nearest, halves to the even neighbour.
    return std::llrint(std::nearbyint(1.0 / static_cast<double>(unscaledDelta)));
}

void FPSHandler::Update() {
    if (!fpsDisplay) return;
    // A frame of no time has no rate: the label keeps the last one.
    if (const long long fps = FrameRate(Time::unscaledDeltaTime()); fps >= 0)
        fpsDisplay->text = std::to_string(fps);
}

CAFE_REGISTER(FPSHandler) { type.Base<Behaviour>().Field("fpsDisplay", &FPSHandler::fpsDisplay); }

}  // namespace cafe

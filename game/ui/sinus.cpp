/*
 * Scales the object by a sine of game time, measured from the scale stored in Start.
 */
#include "game/ui/sinus.hpp"

#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"

namespace cafe {

using namespace engine;

void Sinus::Start() { _startScale = transform().localScale(); }

void Sinus::Update() {
    constexpr double kTwoPi = 6.283185307179586;
    const double wave = std::sin(kTwoPi * _frequency * Time::time());
    // Multiplying the stored scale keeps the swing from compounding. With frequency 1, amplitude
    // 0.1 and offset 1, the factor is 1.1 at 0.25 s and 0.9 at 0.75 s.
    transform().set_localScale(_startScale * static_cast<float>(_offcet + _amplitude * wave));
}

CAFE_REGISTER(Sinus) {
    type.Base<Behaviour>()
        .Field("_frequency", &Sinus::_frequency)
        .Field("_amplitude", &Sinus::_amplitude)
        .Field("_offcet", &Sinus::_offcet)
        .Field("_startScale", &Sinus::_startScale);
}

}  // namespace cafe

#pragma once
// Sinus: a breathing scale. From the scale the object starts with, every frame its scale is
// that times (_offcet + _amplitude x sin(2 pi x _frequency x game time)).
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace cafe {

class Sinus : public engine::Behaviour {
  public:
    float _frequency = 1;  // swings per second
    float _amplitude = 0;  // how far the scale swings
    float _offcet = 1;     // the scale it swings about, as a share of the start scale
    engine::Vector3 _startScale{1, 1, 1};  // the local scale at start

    void Start() override;
    void Update() override;
};

}  // namespace cafe

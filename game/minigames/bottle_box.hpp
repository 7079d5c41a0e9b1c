#pragma once
// BottleBox: marks a carried box of water bottles and says which kind it holds. The carried
// stack counts these boxes apart from other items; the bottle fridge takes bottles from them.
#include "engine/core/component.hpp"

namespace cafe {

class BottleBox : public engine::Behaviour {
  public:
    int id = 0;  // the kind of bottles in the box; a fridge accepts one id
};

}  // namespace cafe

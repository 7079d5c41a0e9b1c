#pragma once
// Warehouse: a shelf unit the player buys. When bought (and again at every start-up of a
// bought one) its shelves appear with a pop-up and their zones are switched on.
#include <vector>

#include "engine/core/ref.hpp"
#include "game/stations/building.hpp"

namespace cafe {

class Warehouse : public Building {
  public:
    std::vector<engine::Ref<engine::GameObject>> holder;  // the shelves that appear when bought

    void UpgradeBuilding() override;
};

}  // namespace cafe

#pragma once
// DinnerTableManager: the registry of the dining tables of both halls; hands the nearest free
// table of a hall to a paying customer.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace cafe {

class DinnerTable;

class DinnerTableManager : public engine::Behaviour {
  public:
    std::vector<engine::Ref<DinnerTable>> tablesPizza;
    std::vector<engine::Ref<DinnerTable>> tablesPasta;

    void AddNewTable(DinnerTable& dt, bool pasta);
    // Sorts the hall's list by squared distance from `client`, nearest first, and returns the
    // first table not reserved; null when every one is.
    DinnerTable* FindFreeTable(const engine::Transform& client, bool pasta);
};

}  // namespace cafe

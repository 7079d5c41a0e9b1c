#pragma once
// DinnerTable: a dining table of one hall. It registers with the table manager the first time
// it becomes active (a table in an unbought building waits until it is bought) and is reserved
// by a paying customer until that customer stands up again.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace cafe {

class DinnerTableManager;

class DinnerTable : public engine::Behaviour {
  public:
    bool isPlased = false;  // reserved by a customer
    bool pastaHall = false;
    engine::Ref<DinnerTableManager> manager;

    DinnerTable() = default;
    // A copy is a new table: it registers on its own first activation.
    DinnerTable(const DinnerTable& other);

    void OnEnable() override;

    void Selected();
    void Deselected();

    bool registered() const { return registered_; }

  private:
    bool registered_ = false;
};

}  // namespace cafe

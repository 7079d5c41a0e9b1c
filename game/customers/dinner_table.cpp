/*
 * Puts a table on its manager's list for the right hall when it is enabled, and keeps the flag
 * that says whether a customer holds it. A manager not set in content is looked up in the scene.
 */
#include "game/customers/dinner_table.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "game/customers/dinner_table_manager.hpp"

namespace cafe {

DinnerTable::DinnerTable(const DinnerTable& other)
    : Behaviour(other),
      isPlased(other.isPlased),
      pastaHall(other.pastaHall),
      manager(other.manager) {}

void DinnerTable::OnEnable() {
    // Enabling can happen many times; without this check the table would be listed twice.
    if (registered_) return;
    if (!manager && gameObject().scene())
        manager = gameObject().scene()->FindObjectOfType<DinnerTableManager>(true);
    if (!manager) {
        engine::Log::Info("DinnerTable '{}': no table manager to register with", name());
        // The flag is still false here, so the next enabling tries again.
        return;
    }
    registered_ = true;
    manager->AddNewTable(*this, pastaHall);
}

void DinnerTable::Selected() { isPlased = true; }

void DinnerTable::Deselected() { isPlased = false; }

CAFE_REGISTER(DinnerTable) {
    type.Base<engine::Behaviour>()
        .Field("isPlased", &DinnerTable::isPlased)
        .Field("pastaHall", &DinnerTable::pastaHall)
        .Field("manager", &DinnerTable::manager)
        .Method("Selected", &DinnerTable::Selected)
        .Method("Deselected", &DinnerTable::Deselected);
}

}  // namespace cafe

/*
 * Keeps one list of tables per hall and searches it on request. A search also tidies the list,
 * dropping dead references and leaving it sorted for the client who asked last.
 */
#include "game/customers/dinner_table_manager.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "game/customers/dinner_table.hpp"

namespace cafe {

using engine::Ref;
using engine::Vector3;

void DinnerTableManager::AddNewTable(DinnerTable& dt, bool pasta) {
    (pasta ? tablesPasta : tablesPizza).emplace_back(&dt);
}

DinnerTable* DinnerTableManager::FindFreeTable(const engine::Transform& client, bool pasta) {
    auto& tables = pasta ? tablesPasta : tablesPizza;
    // Tables destroyed with their room are gone for good.
    tables.erase(
        std::remove_if(tables.begin(), tables.end(), [](const Ref<DinnerTable>& t) { return !t; }),
        tables.end());
    // Squared distances sort in the same order as real ones and need no root. The dead references
    // had to go first, since the comparison dereferences its tables.
    const Vector3 from = client.position();
    auto squared = [&](const Ref<DinnerTable>& t) {
        const Vector3 d = t->transform().position() - from;
        return glm::dot(d, d);
    };
    std::sort(tables.begin(), tables.end(),
              [&](const Ref<DinnerTable>& a, const Ref<DinnerTable>& b) {
                  return squared(a) < squared(b);
              });
    // Nothing is reserved here: until isPlased is set on the returned table, another search can
    // return it again.
    for (const auto& t : tables)
        if (!t->isPlased) return t.get();
    return nullptr;
}

CAFE_REGISTER(DinnerTableManager) {
    type.Base<engine::Behaviour>()
        .Field("tablesPizza", &DinnerTableManager::tablesPizza)
        .Field("tablesPasta", &DinnerTableManager::tablesPasta);
}

}  // namespace cafe

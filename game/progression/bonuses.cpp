/*
 * Carries out what a cafe bonus pays: coins for the wallet, ingredients for the shelves, or a move
 * to another spot. Start rebuilds the list of spots that ChangePlace draws from, and the
 * registration at the end exposes the operations by name.
 */
#include "game/progression/bonuses.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "game/economy/wallet.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe {

using namespace engine;

void Bonuses::Start() {
    pivots.clear();
    // Without a parent the list stays empty, and ChangePlace then leaves its object where it
    // stands.
    if (!pivotParent) return;
    for (Transform* child : pivotParent->children()) pivots.emplace_back(child);
}

void Bonuses::FillIngredients(GameObject* boxesParent) {
    if (!boxesParent) {
        Log::Info("Bonuses '{}': no shelves to fill", gameObject().name);
        return;
    }
    for (Transform* child : boxesParent->transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        auto* box = child->gameObject().GetComponent<IngredientBox>();
        if (!box) continue;
        // Integer division: a maxIngCount of 7 gives 3 calls of AddIng, and 1 gives none.
        const int half = box->maxIngCount / 2;
        for (int i = 0; i < half; ++i) box->AddIng();
    }
}

void Bonuses::GiveMoney(int howMuch) {
    if (Wallet::Instance)
        Wallet::Instance->ChangeCoin(howMuch);
    else
        Log::Info("Bonuses '{}': no wallet for {} coins", gameObject().name, howMuch);
}

void Bonuses::ChangePlace(GameObject* bTransform) {
    if (!bTransform || pivots.empty()) return;
    // The upper bound is excluded, so 3 pivots give an index from 0 to 2.
    const Ref<Transform>& pivot = pivots[Random::Range(0, static_cast<int>(pivots.size()))];
    if (pivot) bTransform->transform().set_position(pivot->position());
}

CAFE_REGISTER(Bonuses) {
    type.Base<Behaviour>()
        .Field("pivots", &Bonuses::pivots)
        .Field("pivotParent", &Bonuses::pivotParent)
        .Method("FillIngredients", &Bonuses::FillIngredients)
        .Method("GiveMoney", &Bonuses::GiveMoney)
        .Method("ChangePlace", &Bonuses::ChangePlace);
}

}  // namespace cafe

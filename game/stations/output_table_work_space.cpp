/*
 * Opens and closes the customers' pay point by who is in the zone. It starts closed and follows
 * the player's entry and exit until cashierIsIn is set; after that an exit no longer closes it,
 * and a cashier's first stay step shuts the zone itself down.
 */
#include "game/stations/output_table_work_space.hpp"

#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr int kPlayerLayer = 3;
constexpr int kCashierLayer = 14;
}  // namespace

void OutputTableWorkSpace::SetPayPoint(bool open) {
    if (clientPayTrigger) clientPayTrigger->gameObject().SetActive(open);
}

void OutputTableWorkSpace::Start() { SetPayPoint(false); }

void OutputTableWorkSpace::OnTriggerEnter(Collider& other) {
    const int layer = other.gameObject().layer();
    if (layer == kPlayerLayer) {
        SetPayPoint(true);
    } else if (layer == kCashierLayer) {
        cashierIsIn = true;
        SetPayPoint(true);
    }
}

void OutputTableWorkSpace::OnTriggerExit(Collider& other) {
    if (other.gameObject().layer() == kPlayerLayer && !cashierIsIn) SetPayPoint(false);
}

void OutputTableWorkSpace::OnTriggerStay(Collider& other) {
    if (other.gameObject().layer() != kCashierLayer) return;
    // On layer 0 the cashier no longer passes the test above, nor the one in OnTriggerEnter.
    other.gameObject().set_layer(0);
    cashierIsIn = true;
    SetPayPoint(true);
    // The pay point is now permanently open, so the zone has nothing left to track.
    if (auto* zone = GetComponent<BoxCollider>()) zone->set_enabled(false);
    set_enabled(false);
}

CAFE_REGISTER(OutputTableWorkSpace) {
    type.Base<Behaviour>()
        .Field("clientPayTrigger", &OutputTableWorkSpace::clientPayTrigger)
        .Field("cashierIsIn", &OutputTableWorkSpace::cashierIsIn);
}

}  // namespace cafe

/*
 * Registers WorkerPlace under Building, adding no fields or methods.
 */
#include "game/stations/worker_place.hpp"

#include "engine/core/registry.hpp"

namespace cafe {

CAFE_REGISTER(WorkerPlace) { type.Base<Building>(); }

}  // namespace cafe

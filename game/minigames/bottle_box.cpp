/*
 * Registers the box's `id` with its type, so the value can be set by name.
 */
#include "game/minigames/bottle_box.hpp"

#include "engine/core/registry.hpp"

namespace cafe {

CAFE_REGISTER(BottleBox) { type.Base<engine::Behaviour>().Field("id", &BottleBox::id); }

}  // namespace cafe

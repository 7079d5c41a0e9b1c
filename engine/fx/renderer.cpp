/*
 * Registers the colour on the base that MeshRenderer's registration names.
 */
#include "engine/fx/renderer.hpp"

#include "engine/core/registry.hpp"

namespace engine {

CAFE_REGISTER(Renderer) { type.Base<Behaviour>().Field("color", &Renderer::color); }

}  // namespace engine

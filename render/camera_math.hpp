#pragma once
// The camera's matrices and the mapping between world points and screen pixels, with the
// engine's axes: the view is left-handed, the camera looks along its +Z with +X to the
// right of the screen and +Y up. Screen pixels have their origin at the bottom-left.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "render/draw_list.hpp"

namespace render {

glm::mat4 ViewMatrix(const Camera& camera);
// Maps view space (+Z forward) to GL clip space; `aspect` is width / height.
glm::mat4 ProjectionMatrix(const Camera& camera, float aspect);

// The pixel (origin bottom-left) where `world` appears, and in z its distance in front of
// the camera along the camera's forward axis (zero or less: behind the camera).
glm::vec3 WorldToScreen(const Camera& camera, glm::ivec2 viewport, glm::vec3 world);

}  // namespace render

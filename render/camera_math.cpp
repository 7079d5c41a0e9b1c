/*
 * Builds the view and projection matrices from a Camera and chains them to take a world point to a
 * pixel. Nothing is stored, so each call works from the camera it is given.
 */
#include "render/camera_math.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace render {

glm::mat4 ViewMatrix(const Camera& camera) {
    // A quaternion that is not of unit length would add scale to the pose, so it is normalised
    // first.
    glm::mat4 pose = glm::translate(glm::mat4(1.0f), camera.position) *
                     glm::mat4_cast(glm::normalize(camera.rotation));
    return glm::inverse(pose);
}

glm::mat4 ProjectionMatrix(const Camera& camera, float aspect) {
    // Guards against content that would make the matrix infinite or flip it.
    float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    float nearClip = std::max(camera.nearClip, 0.001f);
    float farClip = std::max(camera.farClip, nearClip * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-4f), nearClip, farClip);
}

glm::vec3 WorldToScreen(const Camera& camera, glm::ivec2 viewport, glm::vec3 world) {
    glm::vec4 view = ViewMatrix(camera) * glm::vec4(world, 1.0f);
    float aspect = viewport.y > 0 ? float(viewport.x) / float(viewport.y) : 1.0f;
    glm::vec4 clip = ProjectionMatrix(camera, aspect) * view;
    // w is zero for a point level with the camera, which gets the viewport's middle.
    if (clip.w == 0.0f) return {viewport.x * 0.5f, viewport.y * 0.5f, view.z};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * viewport.x, (ndc.y * 0.5f + 0.5f) * viewport.y, view.z};
}

}  // namespace render

/*
 * Keeps one shared list of enabled cameras and converts between world, viewport, screen and clip
 * space. The list follows OnEnable and OnDisable, and main() returns its first match. The
 * conversions use the transform's position and rotation but not its scale. Horizontal values also
 * depend on the aspect, and so on the current Screen size.
 */
#include "engine/ui/camera.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/registry.hpp"
#include "engine/ui/screen.hpp"

namespace engine {

namespace {
// Holds plain pointers and owns nothing, so a camera has to take itself out before it dies.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}
void Forget(Camera* c) {
    auto& all = Enabled();
    all.erase(std::remove(all.begin(), all.end(), c), all.end());
}
}  // namespace

Camera::~Camera() { Forget(this); }

void Camera::OnEnable() {
    // Removing first keeps a camera from being listed twice and moves it to the end when it is
    // enabled again.
    Forget(this);
    Enabled().push_back(this);
}

void Camera::OnDisable() { Forget(this); }

Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->isMain && c->isActiveAndEnabled()) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Enabled(); }

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}
int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::SafeTanHalfFov() const {
    // The tangent grows without bound towards 180 degrees and is zero at 0, where the projections
    // would divide by it.
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    return std::tan(glm::radians(fov) * 0.5f);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform& t = transform();
    Vector3 local = glm::inverse(t.rotation()) * (world - t.position());
    // A point in the camera's own plane has no depth to divide by, so it is reported at the
    // centre. Points behind the camera are not rejected: they come back mirrored with a negative
    // z, which callers need to check.
    if (local.z == 0) return {0.5f, 0.5f, 0};
    const float tanHalf = SafeTanHalfFov();
    float nx = local.x / (local.z * tanHalf * aspect());
    float ny = local.y / (local.z * tanHalf);
    return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float tanHalf = SafeTanHalfFov();
    // Maps pixels to -1..1: on a screen 800 wide, x = 600 gives 0.5.
    float nx = screen.x / static_cast<float>(pixelWidth()) * 2 - 1;
    float ny = screen.y / static_cast<float>(pixelHeight()) * 2 - 1;
    Vector3 local{nx * screen.z * tanHalf * aspect(), ny * screen.z * tanHalf, screen.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const float tanHalf = SafeTanHalfFov();
    float nx = screen.x / static_cast<float>(pixelWidth()) * 2 - 1;
    float ny = screen.y / static_cast<float>(pixelHeight()) * 2 - 1;
    Vector3 localDir{nx * tanHalf * aspect(), ny * tanHalf, 1};
    const Transform& t = transform();
    Ray ray;
    ray.direction = Normalized(t.rotation() * localDir);
    // localDir has z = 1, so scaling it by the near distance lands on the near plane; the
    // normalised direction would stop short of it away from the centre.
    ray.origin = t.position() + t.rotation() * (localDir * std::max(nearClipPlane, 0.0f));
    return ray;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix() const {
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    // Keeps near positive and far beyond it: if both are authored as 0 they become 0.001 and
    // 0.001001.
    float nearClip = std::max(nearClipPlane, 0.001f);
    float farClip = std::max(farClipPlane, nearClip * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearClip, farClip);
}

CAFE_REGISTER(Camera) {
    type.Base<Behaviour>()
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("isMain", &Camera::isMain)
        .Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine

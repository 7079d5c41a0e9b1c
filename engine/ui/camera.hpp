#pragma once
// Camera: the eye the cafe is seen through. It looks along its transform's forward (+Z) with
// +X to the right of the screen and +Y up; screen points are pixels of Screen with the origin
// at the bottom-left, and their z is the distance in front of the camera along its forward.
#include <glm/mat4x4.hpp>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Camera : public Behaviour {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool isMain = false;
    Color backgroundColor{0.53f, 0.74f, 0.86f, 1};

    ~Camera() override;

    // The first active and enabled camera marked main, in the order they were enabled.
    static Camera* main();
    // Every active and enabled camera, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    // `screen.z` is the distance in front of the camera of the world point wanted.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // From the near plane through the pixel.
    Ray ScreenPointToRay(Vector2 screen) const;
    // (0, 0) bottom-left to (1, 1) top-right; z as for screen points.
    Vector3 WorldToViewportPoint(Vector3 world) const;

    // The matrices the front end draws with: view (left-handed, +Z forward) and projection
    // to GL clip space.
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    // Field of view and clip planes as content may author them, kept sane.
    float SafeTanHalfFov() const;
};

}  // namespace engine

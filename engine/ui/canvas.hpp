#pragma once
// Canvas: the root of a user-interface layout. A screen-space canvas lies over the whole
// screen: its layout is authored at a reference resolution (portrait 1080x1920) and scaled to
// the actual screen, matching its width, its height or a blend of both. A world-space canvas
// lives in the cafe like any object (order bubbles, panels over stations); its elements are
// placed by their transforms and touched through its camera.
//
// A root screen-space canvas owns its transform: each layout puts its pivot at the matching
// point of the screen and its scale at the scale factor. Canvases below another canvas are
// part of that one.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Camera;
class UIRect;

class Canvas final : public Behaviour {
  public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vector2 referenceResolution{1080, 1920};
    // 0 scales with the screen's width, 1 with its height, between the two a blend.
    float matchWidthOrHeight = 0;
    // Higher draws over lower, and is touched first.
    int sortingOrder = 0;
    // The camera that sees a world-space canvas (the main camera when empty).
    Ref<Camera> worldCamera;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool isRootCanvas() const;
    bool isScreenSpace() const { return renderMode == RenderMode::ScreenSpaceOverlay; }
    // Screen pixels per canvas unit of a screen-space canvas (1 for a world-space one).
    float scaleFactor() const;
    // The camera that turns this canvas's elements into screen points; null for screen space.
    Camera* eventCamera() const;
    UIRect* rect() const;

    // Places a root screen-space canvas over the screen and shifts anchored elements whose
    // parents changed size. Cheap when nothing changed; run by the UI system each frame.
    void Layout();
};

}  // namespace engine

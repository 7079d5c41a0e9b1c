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
#include <vector>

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
    // The same for a canvas already known to be a root (the UI system's walk over the roots).
    void LayoutRoot();

  private:
    // Whether a parent has a canvas is asked every frame: the answer is kept with the
    // parents it was found for (by instance id), and looked up again once they differ or a
    // canvas anywhere was made or destroyed since.
    struct RootCache {
        bool found = false;
        unsigned canvases = 0;
        std::vector<int> parents;
        bool root = true;
        RootCache() = default;
        RootCache(const RootCache&) {}
        RootCache& operator=(const RootCache&) { return *this; }
    };
    // The canvas's own rectangle, kept while no rectangle is made or destroyed.
    struct RectCache {
        bool found = false;
        unsigned rects = 0;
        UIRect* rect = nullptr;
        RectCache() = default;
        RectCache(const RectCache&) {}
        // A copy starts empty, so there is nothing a self-assignment could lose.
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
        RectCache& operator=(const RectCache&) { return *this; }
    };
    // What the last placing over the screen found and left; while all of it holds, placing
    // again would change nothing. A copy has a transform of its own and places itself anew.
    struct PlacedOnScreen {
        bool placed = false;
        int width = 0, height = 0;
        Vector2 referenceResolution{0, 0};
        float matchWidthOrHeight = 0;
        int rectId = 0;
        Vector2 pivot{0, 0}, size{0, 0};
        unsigned transformVersion = 0;
        PlacedOnScreen() = default;
        PlacedOnScreen(const PlacedOnScreen&) {}
        PlacedOnScreen& operator=(const PlacedOnScreen&) { return *this; }
    };
    void PlaceOnScreen(UIRect& rect);
    bool StillPlaced(const UIRect& rect) const;
    mutable RootCache rootCache_;
    mutable RectCache rectCache_;
    // Counts this canvas among those made (copies too) or destroyed.
    struct Counted {
        Counted();
        Counted(const Counted&);
        ~Counted();
        Counted& operator=(const Counted&) = default;
    } counted_;
    PlacedOnScreen placed_;
};

}  // namespace engine

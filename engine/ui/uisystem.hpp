#pragma once
// UISystem: the scene's user interface as a whole. It knows the canvases, keeps their layout
// up to date, finds which element a screen point touches (topmost first), and turns fingers
// and the pointer going down and up over buttons and toggles into clicks.
//
// What catches a touch: an enabled graphic with raycastTarget set, on an active object under
// an active, enabled canvas, inside its rectangle, whose canvas groups neither fade it to
// alpha 0 nor let touches through. The touch then goes to the first enabled selectable at or
// above that graphic; one that is not interactable swallows it.
#include <map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/system.hpp"

namespace engine {

class Scene;
class Canvas;
class Graphic;
class Selectable;

class UISystem : public SceneSystem {
  public:
    explicit UISystem(Scene& scene);

    void FrameStep(float delta) override;
    void LateStep(float delta) override;

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    // Root canvases that are active and enabled, in drawing order: world-space canvases
    // first, then by sorting order; the last one drawn is the first touched.
    std::vector<Canvas*> CanvasesInDrawOrder();
    // The canvas's enabled graphics on active objects, in drawing order (a parent before its
    // children, siblings in order).
    static void CollectGraphics(const Canvas& canvas, std::vector<Graphic*>& out);

    // The topmost graphic that catches a touch at `screen` (pixels), or null.
    Graphic* Raycast(Vector2 screen);
    // Whether a touch at `screen` lands on the user interface (so the joystick ignores it).
    bool PointerOverUI(Vector2 screen) { return Raycast(screen) != nullptr; }
    // The selectable a touch on `graphic` goes to, or null.
    static Selectable* HandlerOf(const Graphic* graphic);

    // Lays out every canvas. Runs late in each frame, so that touches are tested against
    // the layout the player saw when making them.
    void LayoutAll();

  private:
    static constexpr int kPointer = -1;  // the pointer when no finger is down
    void Press(int finger, Vector2 screen);
    void Release(int finger, Vector2 screen, bool click);
    void CollectDrawOrder(std::vector<Canvas*>& out);

    std::vector<Ref<Canvas>> canvases_;
    std::map<int, Ref<Selectable>> pressed_;
    std::vector<Canvas*> roots_;  // LayoutAll's list, kept from frame to frame
};

}  // namespace engine

#pragma once
// UIRect: the rectangle of a user-interface element. The element's Transform places its pivot:
// on a screen-space canvas the world position is the screen position in pixels (origin
// bottom-left), so `transform().set_position(camera.WorldToScreenPoint(p))` puts a button over
// a world object. Size is in the canvas's units (reference pixels); the canvas's scale turns
// them into screen pixels.
//
// The anchor is the point of the parent's rectangle (0..1 on each axis) the element keeps its
// distance to when the parent changes size: a counter anchored at (0, 1) stays at the same
// offset from the top-left corner on a screen of another shape.
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Camera;
class GameObject;

class UIRect final : public Component {
  public:
    // The rectangle of `object`, or null. Cheaper than GetComponent: layout asks it of every
    // element every frame.
    static UIRect* Of(const GameObject& object);
    // Bumped whenever a rectangle is made or destroyed: a rectangle found before is still
    // the one to find while this stays the same.
    static unsigned madeOrGone();

    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchor{0.5f, 0.5f};

    // Corners in world space (screen pixels on a screen-space canvas): bottom-left,
    // top-left, top-right, bottom-right.
    std::array<Vector3, 4> WorldCorners() const;
    // Whether the screen point falls inside the rectangle. `eventCamera` projects the
    // corners of elements that live in the world; without it the corners are screen pixels.
    bool ContainsScreenPoint(Vector2 screen, const Camera* eventCamera = nullptr) const;
    // The point of this rectangle at (u, v) in 0..1, in this element's local space.
    Vector2 LocalPointAt(Vector2 uv) const;

    // Layout: shifts this element when its parent's rectangle has changed size since the
    // last call. The first call compares with `authoredParentSize`, the size the parent had
    // when the element was placed (a screen canvas's reference resolution): an element's
    // position counts as authored for that size until it is first laid out. A copy keeps the
    // size its original was laid out against, so it follows its new parent from there.
    void FollowParentSize(Vector2 parentSize, Vector2 parentPivot, Vector2 authoredParentSize) {
        if (laidOut_ && parentSize == parentSize_) return;  // what nearly every frame finds
        Follow(parentSize, parentPivot, authoredParentSize);
    }

  private:
    void Follow(Vector2 parentSize, Vector2 parentPivot, Vector2 authoredParentSize);
    bool laidOut_ = false;
    Vector2 parentSize_{0, 0};
    // Counts this rectangle in madeOrGone when it is made (copies too) and destroyed.
    struct Counted {
        Counted();
        Counted(const Counted&);
        ~Counted();
        Counted& operator=(const Counted&) = default;
    } counted_;
};

}  // namespace engine

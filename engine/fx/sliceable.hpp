#pragma once
// Sliceable: an object the mesh slicer can cut in two (an ingredient on the board, a pizza).
// Game types derive from it and keep their own values; each cut makes two new sliceable
// pieces, copies of the object with their shapes clipped to either side of the cut.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/fx/bounds.hpp"
#include "engine/fx/plane.hpp"
#include "engine/fx/subtree_shape.hpp"

namespace engine {

class MeshRenderer;

class Sliceable : public Behaviour {
  public:
    using SliceCallback = std::function<void(GameObject& a, GameObject& b)>;

    // The ids of the cuts that made this piece (0, an unidentified cut, is never kept).
    std::vector<int> sliceIds;

    // Cuts the object along the world-space `plane` into two pieces under the same parent:
    // `a` keeps the positive side (where the normal points), `b` the other. Each is a full
    // copy (children and every component, this type's values included) with one more clip
    // plane on each of its mesh renderers; a renderer left with nothing is disabled. The
    // pieces remember `sliceId`, so the same cut never cuts them again. The original is
    // deactivated at once (no one sees it next to its pieces) and destroyed at the end of
    // the frame. `callback` then gets the two pieces.
    //
    // Nothing happens (false) when `sliceId` is not 0 and already made this piece, when the
    // plane misses the shapes, when the object has no shape to cut, or when the object is
    // inactive, already cut, or being cut. Game types override this to add their own rules
    // and call it to cut.
    virtual bool Slice(Plane plane, int sliceId, const SliceCallback& callback = {});

    bool HasSliceId(int sliceId) const;
    // Whether the world-space plane runs through the visible shapes (not merely grazing).
    bool CrossedBy(const Plane& plane) const;
    // True while this object is being cut (its pieces are being made).
    bool slicing() const { return run_.slicing; }
    // True once this object has been cut (it is going away).
    bool sliced() const { return run_.sliced; }

    // The box around the enabled mesh renderers of the object and its active children;
    // none when there is nothing to see. Cheap while nothing moved, was cut or changed.
    std::optional<Bounds> bounds() const;
    // The enabled mesh renderers that still have something of their shape.
    std::vector<MeshRenderer*> Shapes() const;

    // A new id for one pass of a blade; never 0, never given twice in a run.
    static int NewSliceId();

  private:
    // The mesh renderers of the object and its active children, found again only when the
    // objects below it, their components or their active flags changed.
    const std::vector<MeshRenderer*>& Looks() const;

    // Runtime flags that a copy (a piece) must not take over.
    struct RunState {
        bool slicing = false;
        bool sliced = false;
        RunState() = default;
        RunState(const RunState&) {}
        RunState& operator=(const RunState&) { return *this; }
    } run_;
    // What Looks found; a copy has objects of its own and looks again.
    struct LookCache {
        SubtreeShape shape;
        std::vector<MeshRenderer*> looks;
        LookCache() = default;
        LookCache(const LookCache&) {}
        LookCache& operator=(const LookCache&) { return *this; }
    };
    mutable LookCache looks_;
};

}  // namespace engine

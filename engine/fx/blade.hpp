#pragma once
// Blade: the cutting edge of a knife (or of the pizza slicer). Each pass through sliceable
// objects cuts each of them once along the blade's plane: a pass begins when the blade
// touches a sliceable after touching none, and ends when it touches none again; the whole
// pass carries one slice id, so the pieces it makes are not cut again until the next pass.
//
// Contact is the blade's box (`center`, `size`, in its own space) against the sliceables'
// bounds, tested after every per-frame step and tween has moved things (the late step). An
// object is cut once the blade's plane runs through it, not when the box first grazes it.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/fx/bounds.hpp"
#include "engine/fx/plane.hpp"
#include "engine/fx/subtree_shape.hpp"

namespace engine {

class GameObject;
class Sliceable;

class Blade : public Behaviour {
  public:
    Vector3 center{0, 0, 0};
    Vector3 size{0.02f, 0.3f, 1.0f};  // thin across the cut, long along it
    // The normal of the cutting plane in the blade's own space: by default the blade cuts
    // in its local YZ plane (along its forward and up).
    Vector3 planeNormal{1, 0, 0};
    // Where to look for sliceables (the board, the pizza holder): this object and its
    // children. None: the whole scene.
    Ref<GameObject> area;

    // The blade's box in world space now.
    Bounds bladeBounds() const;
    // The cutting plane in world space now (through the box's centre).
    Plane cutPlane() const;
    // The id of the pass under way; 0 while the blade touches nothing.
    int passId() const { return run_.passId; }
    // Cuts made by this blade so far.
    int cutCount() const { return run_.cutCount; }

    // Tests contact and cuts what the blade has newly entered. The late step calls it; game
    // code may call it after moving the blade itself.
    void Check();

    void OnDisable() override;
    void LateUpdate() override;

  private:
    // The sliceables the blade may cut now: active, enabled, not cut, not part of the knife.
    const std::vector<Sliceable*>& Candidates();
    void EndPass();
    // Runtime state a copy starts without.
    struct RunState {
        int passId = 0;
        int cutCount = 0;
        std::vector<Ref<Sliceable>> touching;
        // The sliceables under `area` as last looked up, kept while the area's objects,
        // their components and their active flags stay as they were.
        SubtreeShape areaShape;
        std::vector<Sliceable*> inArea;
        std::vector<Sliceable*> candidates;  // kept to spare an allocation per check
        RunState() = default;
        RunState(const RunState&) {}
        RunState& operator=(const RunState&) { return *this; }
    } run_;
};

}  // namespace engine

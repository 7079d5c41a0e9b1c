#pragma once
// FloorPlan: picks out the floor of a frame, the solid level flat slabs at the bottom of
// the scene that everything else stands on (ground, floors, rugs), so that it can be
// painted first, lowest first, with no depth test. Most of the screen is floor, and
// software GL pays for the depth test on every pixel it covers, hidden or not; seen from
// above, whatever stands on the floor is nearer than the floor anyway.
// What reaches down into the floor (the foot of a wall, a stack half in the ground, an
// object parked under the hall) is then cut at each point by the solid floor there, as the
// depth test would have hidden it; so are the shadow blobs lying under a higher floor.
// A wide solid slab standing higher than the floor (a hall's floor raised over the ground)
// hides the floor under it: the floor's pieces leave that out, but for a rim along its edges
// wide enough for every view ray that passes under the slab's edge to reach painted floor.
// Only slabs with their sides along the world axes make the floor (their world boxes are
// exact). When the camera is not above the floor, or the floor has too many slabs to cut
// with, the frame has no floor plan and the floor is drawn like any other shape.
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "render/draw_list.hpp"
#include "render/shadow_blobs.hpp"

namespace render {

// Slabs whose tops lie this far above the lowest solid floor top still belong to the floor.
inline constexpr float kFloorBand = 0.1f;
// How many solid slabs the floor may have (the cut tests each point against each of them).
inline constexpr int kMaxFloorSlabs = 16;

// A part of a floor slab that no higher slab covers, painted as a shape of its own: the
// top as a plane, and for a box slab first its four sides alone (the sides between two
// pieces of one slab are then painted over by the tops).
struct FloorPiece {
    Shape shape = Shape::Plane;
    bool sidesOnly = false;  // a box's sides without its top and bottom
    glm::mat4 world{1.0f};
    glm::vec4 color{1.0f};
};

struct FloorPlan {
    // Shapes of the list that make the floor, lowest top first; all solid.
    std::vector<std::size_t> floor;
    // What is painted of them, in order: the parts no higher slab covers, so that the
    // floors laid one on another cost one layer of pixels.
    std::vector<FloorPiece> pieces;
    std::vector<std::uint8_t> isFloor;  // per shape of the list
    // Per shape of the list: it reaches below the top of a solid floor slab it stands over,
    // and is to be cut at each point by the floor there.
    std::vector<std::uint8_t> cut;
    // The solid floor slabs, for that cut: x and z of the low corner, x and z of the high
    // corner; and their tops.
    std::vector<glm::vec4> slabs;
    std::vector<float> slabTops;
};

// `bounds`: the world box of each shape (ShapeBounds); `drawn`: per shape, nonzero when the
// shape is drawn this frame (in view and not invisible).
void PlanFloor(const std::vector<ShapeItem>& shapes, const std::vector<Bounds>& bounds,
               const std::vector<std::uint8_t>& drawn, glm::vec3 cameraPosition, FloorPlan& out);

// The height of the solid floor at (x, z) as the cut sees it; very low where there is none.
float FloorTopAt(const FloorPlan& plan, float x, float z);

// Blobs lie on the surface under their caster; where a higher solid floor slab covers part
// of that surface (the shadow of a wall at the edge of the hall falls on the ground under the
// floor), the depth test would have hidden that part. Cuts those parts away, leaving each
// blob as up to a few rectangular pieces.
void HideShadowsUnderFloor(const FloorPlan& plan, std::vector<ShadowBlob>& blobs);

}  // namespace render

#pragma once
// The unit shapes as triangle meshes (see Shape in draw_list.hpp for their sizes). Every
// triangle winds clockwise when seen from outside through the engine's camera.
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "render/draw_list.hpp"

namespace render {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// How finely round shapes are cut, for how large they appear on screen.
enum class MeshDetail { Fine, Medium, Coarse };
inline constexpr int kMeshDetailCount = 3;

Mesh BuildMesh(Shape shape, MeshDetail detail = MeshDetail::Fine);
// The unit box without its top and bottom faces: the edges of a floor slab.
Mesh BuildBoxSides();
// Half the size of the unit shape along each axis.
glm::vec3 ShapeHalfExtents(Shape shape);

}  // namespace render

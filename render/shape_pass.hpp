#pragma once
// ShapePass: draws the lit shapes of a draw list, one instanced draw per kind of shape for
// the opaque ones, then the see-through ones back to front. Round shapes take a finer or
// coarser mesh by their size on screen. Lighting is worked out per
// vertex (one sun plus sky and ground ambient), which keeps software GL fast at full size.
// Needs a current GL context.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "render/draw_list.hpp"
#include "render/floor_plan.hpp"
#include "render/gl_program.hpp"
#include "render/meshes.hpp"
#include "render/shadow_blobs.hpp"

namespace render {

class ProgramBinaries;

class ShapePass {
  public:
    ShapePass() = default;
    ~ShapePass();
    ShapePass(const ShapePass&) = delete;
    ShapePass& operator=(const ShapePass&) = delete;

    // With `binaries`, the programs linked at an earlier start are taken from them.
    bool Build(std::string* error, ProgramBinaries* binaries = nullptr);
    // `focalPixels`: how many pixels one unit spans at one unit in front of the camera.
    // Returns the number of draw calls made.
    int Draw(const DrawList& list, const glm::mat4& view, const glm::mat4& viewProjection,
             float focalPixels);
    // What the last Draw painted as the floor, and the world box of each shape it drew.
    const FloorPlan& floorPlan() const { return floor_; }
    const std::vector<Bounds>& shapeBounds() const { return bounds_; }

  private:
    struct Instance {
        glm::mat4 world;
        glm::vec4 color;
        float cut;  // 1: cut by the floor under each point (FloorPlan::cut)
    };
    static constexpr int kMeshCount = kShapeCount * kMeshDetailCount;
    // After the shapes' meshes, the sides of a box alone, for the edges of floor slabs.
    static constexpr int kSlabSidesMesh = kMeshCount;
    int PickMesh(const ShapeItem& shape, const glm::mat4& view, float focalPixels) const;
    void PointInstances(std::size_t first);
    void Use(int mesh);

    // Flat faces (boxes, planes) keep one colour per triangle: not interpolating it makes the
    // floor and walls, most of the screen, markedly cheaper in software GL.
    struct Program {
        GlProgram gl;
        int uViewProjection = -1, uLight = -1, uLightColor = -1, uSky = -1, uGround = -1;
        int uFloorSlabs = -1, uFloorTops = -1, uFloorCount = -1;
    };
    Program smooth_, flat_;
    unsigned vao_ = 0, vertices_ = 0, indices_ = 0, instances_ = 0;
    int firstIndex_[kMeshCount + 1] = {};
    int indexCount_[kMeshCount + 1] = {};
    std::vector<Instance> staged_;
    std::vector<int> meshOf_;  // per shape of the list; -1: not drawn
    std::vector<Bounds> bounds_;
    std::vector<std::uint8_t> drawn_;
    FloorPlan floor_;
    struct Far {
        float depth;
        std::size_t shape;
    };
    std::vector<Far> order_;
    struct Top {
        int mesh;
        float height;  // of the shape's highest point
        std::size_t shape;
    };
    std::vector<Top> top_;
};

}  // namespace render

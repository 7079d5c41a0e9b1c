#pragma once
// ShapePass: draws the lit shapes of a draw list, one instanced draw per kind of shape for
// the opaque ones, then the see-through ones back to front. Round shapes take a finer or
// coarser mesh by their size on screen. Lighting is worked out per
// vertex (one sun plus sky and ground ambient), which keeps software GL fast at full size.
// Needs a current GL context.
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "render/draw_list.hpp"
#include "render/gl_program.hpp"
#include "render/meshes.hpp"

namespace render {

class ShapePass {
  public:
    ShapePass() = default;
    ~ShapePass();
    ShapePass(const ShapePass&) = delete;
    ShapePass& operator=(const ShapePass&) = delete;

    bool Build(std::string* error);
    // `focalPixels`: how many pixels one unit spans at one unit in front of the camera.
    // Returns the number of draw calls made.
    int Draw(const DrawList& list, const glm::mat4& view, const glm::mat4& viewProjection,
             float focalPixels);

  private:
    struct Instance {
        glm::mat4 world;
        glm::vec4 color;
    };
    static constexpr int kMeshCount = kShapeCount * kMeshDetailCount;
    void PointInstances(std::size_t first);
    void Use(int mesh);

    // Flat faces (boxes, planes) keep one colour per triangle: not interpolating it makes the
    // floor and walls, most of the screen, markedly cheaper in software GL.
    struct Program {
        GlProgram gl;
        int uViewProjection = -1, uLight = -1, uLightColor = -1, uSky = -1, uGround = -1;
    };
    Program smooth_, flat_;
    unsigned vao_ = 0, vertices_ = 0, indices_ = 0, instances_ = 0;
    int firstIndex_[kMeshCount] = {};
    int indexCount_[kMeshCount] = {};
    std::vector<Instance> staged_;
    std::vector<int> meshOf_;  // per shape of the list; -1: not drawn
    struct Far {
        float depth;
        std::size_t shape;
    };
    std::vector<Far> order_;
};

}  // namespace render

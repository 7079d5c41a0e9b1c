#pragma once
// WorldSpritePass: the flat things in the 3D view: shadow blobs on the surfaces below
// shapes, then the sprites far to near (path lines, order bubbles, pointers), then
// particles, one draw per run of one paint. They test depth against the shapes but do not
// hide each other. Needs a current GL context.
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "render/draw_list.hpp"
#include "render/gl_program.hpp"
#include "render/paint.hpp"
#include "render/shadow_blobs.hpp"

namespace render {

class SpriteLibrary;

class WorldSpritePass {
  public:
    WorldSpritePass() = default;
    ~WorldSpritePass();
    WorldSpritePass(const WorldSpritePass&) = delete;
    WorldSpritePass& operator=(const WorldSpritePass&) = delete;

    // With `binaries`, the programs linked at an earlier start are taken from them.
    bool Build(std::string* error, ProgramBinaries* binaries = nullptr);
    // Returns the number of draw calls made; unknown sprite names go to `problems`.
    int Draw(const DrawList& list, const std::vector<ShadowBlob>& blobs, const glm::mat4& view,
             const glm::mat4& viewProjection, SpriteLibrary& sprites,
             std::vector<std::string>& problems);

  private:
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::u8vec4 color;
        float layer;
    };
    // Corners in the order top-left, top-right, bottom-right, bottom-left.
    void Quad(const glm::vec3 (&corners)[4], glm::vec2 tiling, glm::vec4 color, float layer);
    void Blob(const ShadowBlob& blob, float layer);

    GlProgram programs_[kPaintCount];
    int uViewProjection_[kPaintCount] = {};
    unsigned vao_ = 0, buffer_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<PaintRun> runs_;
    std::vector<std::pair<float, std::size_t>> order_;
};

}  // namespace render

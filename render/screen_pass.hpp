#pragma once
// ScreenPass: draws a ScreenBatch over the frame, one call per run: sprites from the sprite
// library, text from the font atlas's distance field. Runs of world canvases test the depth
// the shapes left; the rest goes over everything. Needs a current GL context.
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "render/gl_program.hpp"
#include "render/paint.hpp"
#include "render/screen_batch.hpp"

namespace render {

class SpriteLibrary;
class FontAtlas;

class ScreenPass {
  public:
    ScreenPass() = default;
    ~ScreenPass();
    ScreenPass(const ScreenPass&) = delete;
    ScreenPass& operator=(const ScreenPass&) = delete;

    // With `binaries`, the programs linked at an earlier start are taken from them.
    bool Build(const FontAtlas& font, std::string* error, ProgramBinaries* binaries = nullptr);
    // Returns the number of draw calls made.
    int Draw(const ScreenBatch& batch, glm::ivec2 framebufferSize, const SpriteLibrary& sprites);

  private:
    GlProgram programs_[kPaintCount];
    int uScreen_[kPaintCount] = {};
    unsigned vao_ = 0, buffer_ = 0, fontTexture_ = 0;
};

}  // namespace render

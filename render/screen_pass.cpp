/*
 * Build prepares what stays the same between frames: a program for each paint, the font texture
 * and the vertex layout. Draw then uploads the batch's vertices afresh and issues its runs in
 * order, picking the program by the run's paint. Both sides have to agree on the texture units, 0
 * for sprites and 1 for the font, and on the paint's number as the index into programs_ and
 * uScreen_.
 */
#include "render/screen_pass.hpp"

#include <epoxy/gl.h>

#include "render/font_atlas.hpp"
#include "render/sprite_library.hpp"

namespace render {
namespace {

// Maps pixels to clip space: on a screen 1920 wide, x = 960 lands on 0 and x = 1920 on 1. With w
// at 1 the depth passes through undivided, so it must already be in GL's -1 to 1 range.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec2 aParams;
layout(location = 5) in float aDepth;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
flat out vec2 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, aDepth, 1.0);
}
)";

}  // namespace

ScreenPass::~ScreenPass() {
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool ScreenPass::Build(const FontAtlas& font, std::string* error, ProgramBinaries* binaries) {
    for (int p = 0; p < kPaintCount; ++p) {
        if (!programs_[p].Build("screen", kVertex, PaintFragmentShader(Paint(p)), error, binaries))
            return false;
        // Uniform calls act on the program in use. The sampler units stay stored in it, so Draw
        // need not set them again.
        glUseProgram(programs_[p].id());
        glUniform1i(programs_[p].Uniform("uSprites"), 0);
        glUniform1i(programs_[p].Uniform("uFont"), 1);
        uScreen_[p] = programs_[p].Uniform("uScreen");
    }

    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // Atlas rows are tightly packed single bytes; the default alignment of 4 would misread any
    // width that is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::uint8_t none = 0;
    if (font.loaded())
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.width(), font.height(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, font.texels().data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &none);
    // The default minifying filter expects mipmaps, and only level 0 is uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    // The buffer must be bound before the attribute pointers are set, as each pointer records the
    // buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = sizeof(ScreenVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ScreenVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ScreenVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ScreenVertex, outline)));
    glEnableVertexAttribArray(4);
    // Reads layer and outlineDistance as one vec2, so the two must stay adjacent and in this order
    // in ScreenVertex.
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ScreenVertex, layer)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ScreenVertex, depth)));
    glBindVertexArray(0);
    return true;
}

int ScreenPass::Draw(const ScreenBatch& batch, glm::ivec2 framebufferSize,
                     const SpriteLibrary& sprites) {
    const auto& vertices = batch.vertices();
    if (vertices.empty()) return 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, sprites.texture());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    for (int p = 0; p < kPaintCount; ++p) {
        glUseProgram(programs_[p].id());
        glUniform2f(uScreen_[p], float(framebufferSize.x), float(framebufferSize.y));
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ScreenVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    // Panels in the world are hidden by the shapes in front of them but leave the depth as it
    // is: they do not hide each other, and the screen's own interface goes over everything.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // These factors expect colour already multiplied by its alpha: at alpha 0.3 the source is
    // added whole and 0.7 of the frame remains.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Matches neither 0 nor 1, so the first run sets the depth test whatever state was left
    // before.
    int tested = -1;
    for (const PaintRun& run : batch.runs()) {
        if (int(run.depthTested) != tested) {
            tested = int(run.depthTested);
            if (run.depthTested)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
        }
        glUseProgram(programs_[int(run.paint)].id());
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
    }
    // Puts back fixed settings, not the ones found on entry. Depth writes matter most: while they
    // are off, clearing the depth buffer has no effect. Blending stays on.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    return int(batch.runs().size());
}

}  // namespace render

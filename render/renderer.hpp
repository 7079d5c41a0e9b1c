#pragma once
// Renderer: draws a DrawList into the current GL framebuffer: lit shapes, their soft
// shadows, world sprites and particles, then the 2D interface on top. Holds only drawing
// resources (meshes, programs, the sprite pictures and the font), never game state.
// Create it after a GL 3.3 context is current (Window makes one), use it on that thread, and
// destroy it before the window.
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "render/draw_list.hpp"
#include "render/gl_program.hpp"

namespace render {

class FontAtlas;
struct RendererBakes;

struct RendererOptions {
    std::string fontPath;      // empty: DejaVu Sans from the system fonts
    std::string boldFontPath;  // empty: DejaVu Sans Bold
    int spriteSize = 256;      // pixels across each sprite picture
    // The font atlas, the sprite pictures and the linked shader programs are kept where they were
    // baked, and read back at the next start while their sources stay the same: in this folder, or
    // when it is empty in the user's cache folder (render/bake_cache.hpp). Off: baked at every
    // start.
    bool keepBakes = true;
    std::string bakeFolder;
    // Waits for the GPU after each pass to time it (slows the frame; for measuring only).
    bool timePasses = false;
};

struct FrameStats {
    int drawCalls = 0;
    int shapes = 0;
    int sprites = 0;
    int shadows = 0;
    int glyphs = 0;
    // Milliseconds per pass, filled only with RendererOptions::timePasses.
    double clearMs = 0, shapesMs = 0, worldSpritesMs = 0, screenMs = 0;
};

class Renderer {
  public:
    // Null, with the reason in `error`, when the GL programs do not build. A missing font
    // is not fatal: labels are then skipped and the font is named in Problems().
    static std::unique_ptr<Renderer> Create(const RendererOptions& options = {},
                                            std::string* error = nullptr);
    // The same with the font atlas and the sprite pictures made beforehand by Bake.
    static std::unique_ptr<Renderer> Create(const RendererOptions& options,
                                            std::unique_ptr<RendererBakes> bakes,
                                            std::string* error);
    // What the renderer bakes without GL (the font atlas, the sprite pictures and their
    // smaller levels, read from the bake cache when kept there): safe on any thread, so that
    // it can be made while the window opens. Null only if it could not be made at all.
    static std::unique_ptr<RendererBakes> Bake(const RendererOptions& options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw(const DrawList& list, glm::ivec2 framebufferSize);

    // The size in pixels a label would take (for laying out the interface).
    glm::vec2 MeasureText(const std::string& text, float fontSize, bool bold = false) const;
    const FontAtlas& font() const;
    // What was wrong with the content drawn so far (unknown sprite names, a missing
    // font), each named once.
    const std::vector<std::string>& Problems() const;
    const FrameStats& lastFrame() const;
    // Switches the waits of RendererOptions::timePasses on or off.
    void SetTimePasses(bool on);
    // What the GL driver calls itself (for figures: a software driver pays for every pixel).
    const std::string& driverName() const;
    const ProgramCounts& programs() const;

  private:
    explicit Renderer(std::unique_ptr<RendererBakes> bakes);
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Where the system's DejaVu fonts are looked for.
std::string DefaultFontPath(bool bold);

}  // namespace render

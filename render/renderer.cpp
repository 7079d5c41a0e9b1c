/*
 * Runs the drawing passes in a fixed order over resources that live in Parts. Create takes the
 * CPU-side bakes, uploads the sprite pictures, then builds the passes, with cached program
 * binaries where they are kept. Draw clears the framebuffer and draws the shapes, the shadow blobs
 * with the world sprites, and last the interface, so that it lies on top. Statistics start anew
 * with each Draw, while problems gather over the renderer's life.
 */
#include "render/renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/trigonometric.hpp>

#include "render/bake_cache.hpp"
#include "render/camera_math.hpp"
#include "render/floor_plan.hpp"
#include "render/font_atlas.hpp"
#include "render/program_binaries.hpp"
#include "render/renderer_bakes.hpp"
#include "render/screen_batch.hpp"
#include "render/screen_pass.hpp"
#include "render/shadow_blobs.hpp"
#include "render/shape_pass.hpp"
#include "render/sprite_library.hpp"
#include "render/view_volume.hpp"
#include "render/world_sprite_pass.hpp"

#ifndef CAFE_FONT_DIR
#define CAFE_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace render {

std::string DefaultFontPath(bool bold) {
    return std::string(CAFE_FONT_DIR) + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

struct Renderer::Parts {
    // Must stay declared before `font`, which refers into it: members are initialised in
    // declaration order. It must not be null or replaced later, or that reference would dangle.
    std::unique_ptr<RendererBakes> bakes;
    FontAtlas& font;
    SpriteLibrary sprites;
    ShapePass shapes;
    WorldSpritePass worldSprites;
    ScreenPass screen;
    ScreenBatch batch;
    std::string driver;
    ProgramCounts programs;
    std::vector<ShadowBlob> blobs;
    std::vector<std::string> problems;
    FrameStats stats;
    bool timePasses = false;
    std::chrono::steady_clock::time_point mark;

    explicit Parts(std::unique_ptr<RendererBakes> made)
        : bakes(std::move(made)), font(bakes->font) {}

    // The time since the last mark, once the GPU has finished what it was given.
    double Lap() {
        if (!timePasses) return 0.0;
        glFinish();
        auto now = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
        return ms;
    }
};

namespace {

BakeCache CacheOf(const RendererOptions& options) {
    return BakeCache(options.bakeFolder.empty() ? BakeCache::DefaultFolder()
                                                : std::filesystem::path(options.bakeFolder));
}

}  // namespace

Renderer::Renderer(std::unique_ptr<RendererBakes> bakes)
    : parts_(std::make_unique<Parts>(std::move(bakes))) {}
// Defined here because Parts is incomplete in the header, and unique_ptr needs the full type to
// delete it.
Renderer::~Renderer() = default;

std::unique_ptr<RendererBakes> Renderer::Bake(const RendererOptions& options) {
    auto made = std::make_unique<RendererBakes>();
    const BakeCache cache = CacheOf(options);
    const BakeCache* bakes = options.keepBakes ? &cache : nullptr;
    // There is no renderer yet to report to, so a font problem travels in the bakes until Create
    // copies it into the problem list.
    made->font.Load(options.fontPath.empty() ? DefaultFontPath(false) : options.fontPath,
                    options.boldFontPath.empty() ? DefaultFontPath(true) : options.boldFontPath,
                    &made->fontProblem, bakes);
    made->pictures =
        SpriteLibrary::Prepare(options.spriteSize > 0 ? options.spriteSize : 256, bakes);
    return made;
}

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options, std::string* error) {
    return Create(options, Bake(options), error);
}

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options,
                                           std::unique_ptr<RendererBakes> bakes,
                                           std::string* error) {
    if (!bakes) bakes = Bake(options);
    // The constructor is private, so make_unique cannot call it.
    std::unique_ptr<Renderer> renderer(new Renderer(std::move(bakes)));
    Parts& p = *renderer->parts_;
    if (!p.bakes->fontProblem.empty()) p.problems.push_back(p.bakes->fontProblem);
    p.timePasses = options.timePasses;
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) p.driver = name;
    p.sprites.Build(p.bakes->pictures);
    // The pictures are in the texture now; their texels are not needed again.
    p.bakes->pictures = {};
    // ProgramBinaries keeps a pointer to this cache, so it has to live until Save has run.
    const BakeCache cache = CacheOf(options);
    ProgramBinaries programs(options.keepBakes ? &cache : nullptr);
    // The first pass that fails stops the chain; the half-built renderer is destroyed on return
    // and no program file is written.
    if (!p.shapes.Build(error, &programs) || !p.worldSprites.Build(error, &programs) ||
        !p.screen.Build(p.font, error, &programs))
        return nullptr;
    programs.Save();
    p.programs = programs.counts();
    return renderer;
}

void Renderer::Draw(const DrawList& list, glm::ivec2 size) {
    Parts& p = *parts_;
    p.stats = FrameStats{};
    // A minimised window can have no height, which would divide by zero in the aspect ratio. The
    // statistics are already zero by then.
    if (size.x <= 0 || size.y <= 0) return;
    // Only sets the mark: the time returned would cover everything since the previous frame, so it
    // is dropped.
    p.Lap();

    glViewport(0, 0, size.x, size.y);
    glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, list.clearColor.a);
#ifdef __EMSCRIPTEN__
    glClearDepthf(1.0f);  // OpenGL ES (WebGL2) has only the float form
#else
    glClearDepth(1.0);
#endif
    // glClear obeys the write masks, so depth writes must be on before it, whatever was drawn
    // earlier; the same goes for the stencil mask below.
    glDepthMask(GL_TRUE);
    // The stencil is cleared with the depth though nothing uses it: depth and stencil share
    // one word per pixel, and clearing only the depth makes a software driver keep the
    // stencil bits of every pixel one by one, which costs more than all of the clear.
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The engine's view is left-handed: outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    p.stats.clearMs = p.Lap();

    const glm::mat4 view = ViewMatrix(list.camera);
    const glm::mat4 viewProjection =
        ProjectionMatrix(list.camera, float(size.x) / float(size.y)) * view;

    // The pixels that one unit covers at distance 1. For a height of 1080 and a field of view of
    // 90 degrees this is 540 / tan(45°) = 540, so a 2-unit object at distance 10 spans about 108
    // pixels. The clamp keeps the tangent away from zero and from its pole at 90 degrees.
    const float focalPixels =
        float(size.y) * 0.5f /
        std::tan(glm::radians(std::clamp(list.camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    p.stats.drawCalls += p.shapes.Draw(list, view, viewProjection, focalPixels);
    p.stats.shapesMs = p.Lap();
    // These three calls work on the same list in turn, before the world sprite pass draws what
    // they leave in it.
    PlaceShadowBlobs(list.shapes, list.light.direction, list.shadowStrength, p.blobs);
    LeaveOutUnseenBlobs(ViewVolume(viewProjection), p.blobs);
    HideShadowsUnderFloor(p.shapes.floorPlan(), p.blobs);
    p.stats.drawCalls +=
        p.worldSprites.Draw(list, p.blobs, view, viewProjection, p.sprites, p.problems);
    p.stats.worldSpritesMs = p.Lap();
    // The batch asks for layers by sprite name; the lambda passes the problem list along, so that
    // names from the interface are reported together with those from the world.
    p.batch.Build(list.screen, &p.font,
                  [&](const std::string& name) { return p.sprites.Layer(name, p.problems); });
    p.stats.drawCalls += p.screen.Draw(p.batch, size, p.sprites);
    p.stats.screenMs = p.Lap();

    // Shapes and sprites are counted as handed in, whether or not they were visible; shadows are
    // counted after the blobs have been thinned out.
    p.stats.shapes = int(list.shapes.size());
    p.stats.sprites = int(list.sprites.size());
    p.stats.shadows = int(p.blobs.size());
    p.stats.glyphs = p.batch.glyphs();
}

// Measures with the same atlas that Draw gives to the screen batch, so layout and drawing use the
// same glyphs.
glm::vec2 Renderer::MeasureText(const std::string& text, float fontSize, bool bold) const {
    return parts_->font.Measure(text, fontSize, bold);
}

const FontAtlas& Renderer::font() const { return parts_->font; }
const std::vector<std::string>& Renderer::Problems() const { return parts_->problems; }
const FrameStats& Renderer::lastFrame() const { return parts_->stats; }
void Renderer::SetTimePasses(bool on) { parts_->timePasses = on; }
const std::string& Renderer::driverName() const { return parts_->driver; }
const ProgramCounts& Renderer::programs() const { return parts_->programs; }

}  // namespace render

#include "render/canvas_view.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <typeinfo>

#include "engine/core/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/uirect.hpp"
#include "engine/ui/uisystem.hpp"
#include "render/camera_math.hpp"

namespace render {

// The camera's mapping from world points to pixels and depth, worked out once a frame.
struct Projector {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec2 screen{0.0f};
    float nearClip = 0.3f;
};

namespace {

glm::vec4 Rgba(engine::Color c) { return {c.r, c.g, c.b, c.a}; }

// How far toward the camera a panel in the world is drawn, in world units: enough that the
// surface it lies on (a floor, a counter top, a wall) never shows through it, too little to
// let anything that stands in front of it show it.
constexpr float kPanelLift = 0.05f;

// A canvas in the world with a sorting order above 0 (a price tag over a purchase zone) is
// drawn over the cafe's shapes, so that the character standing in the zone never hides the
// price it pays; the others (order bubbles) are hidden by what stands in front of them.
bool OverTheCafe(const engine::Canvas& canvas) {
    return !canvas.isScreenSpace() && canvas.sortingOrder > 0;
}

// An element's rectangle on screen: its centre, its size along its own axes and how far
// those are turned; and for an element in the world, its depth at each pixel.
struct Placed {
    glm::vec2 centre{0.0f};
    glm::vec2 size{0.0f};
    float degrees = 0;
    float pixelsPerUnit = 1;  // screen pixels per canvas unit, for font sizes
    ScreenDepth depth;
};

// The depth across a flat panel from three of its corners (pixels and GL depth): depth is
// linear in screen position over anything flat seen in perspective.
ScreenDepth DepthPlane(const glm::vec2 (&pixel)[4], const float (&depth)[4]) {
    ScreenDepth d;
    d.tested = true;
    const glm::vec2 across = pixel[3] - pixel[0], up = pixel[1] - pixel[0];
    const float dAcross = depth[3] - depth[0], dUp = depth[1] - depth[0];
    const float det = across.x * up.y - across.y * up.x;
    if (std::abs(det) > 1e-3f) {
        d.slope = {(dAcross * up.y - dUp * across.y) / det,
                   (across.x * dUp - up.x * dAcross) / det};
        d.offset = depth[0] - glm::dot(d.slope, pixel[0]);
    } else {  // seen edge on: one depth, its nearest
        d.offset = std::min({depth[0], depth[1], depth[2], depth[3]});
    }
    return d;
}

bool Place(const engine::UIRect& rect, const engine::Canvas& canvas, const Projector& camera,
           Placed& out) {
    const std::array<engine::Vector3, 4> world = rect.WorldCorners();  // bl, tl, tr, br
    glm::vec2 c[4];
    glm::vec3 inView[4];
    for (int i = 0; i < 4; ++i) {
        if (canvas.isScreenSpace()) {
            c[i] = {world[i].x, world[i].y};
            continue;
        }
        inView[i] = glm::vec3(camera.view * glm::vec4(glm::vec3(world[i]), 1.0f));
        if (inView[i].z <= camera.nearClip) return false;  // behind the camera
        const glm::vec4 clip = camera.projection * glm::vec4(inView[i], 1.0f);
        c[i] = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * camera.screen;
    }
    if (!canvas.isScreenSpace() && !OverTheCafe(canvas)) {
        // Scaled toward the camera the panel keeps its place on screen and comes nearer.
        float nearest = inView[0].z, middle = 0.0f;
        for (const glm::vec3& v : inView) {
            nearest = std::min(nearest, v.z);
            middle += v.z * 0.25f;
        }
        const float toward = std::max(1.0f - kPanelLift / middle, camera.nearClip / nearest);
        float depth[4];
        for (int i = 0; i < 4; ++i) {
            const glm::vec4 clip = camera.projection * glm::vec4(inView[i] * toward, 1.0f);
            depth[i] = clip.z / clip.w;
        }
        out.depth = DepthPlane(c, depth);
    }
    const glm::vec2 left = (c[0] + c[1]) * 0.5f, right = (c[2] + c[3]) * 0.5f;
    const glm::vec2 bottom = (c[0] + c[3]) * 0.5f, top = (c[1] + c[2]) * 0.5f;
    out.centre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    out.size = {glm::length(right - left), glm::length(top - bottom)};
    const glm::vec2 across = right - left;
    out.degrees = out.size.x > 0 ? glm::degrees(std::atan2(across.y, across.x)) : 0.0f;
    out.pixelsPerUnit = rect.size.y > 0 ? out.size.y / rect.size.y : 1.0f;
    return out.size.x >= 0.5f && out.size.y >= 0.5f;
}

// Where a fill starts, as a turn of a rectangle that fills from the left, from the bottom or
// clockwise from the top: the turns that bring the authored start there.
float FillTurn(engine::Image::FillMethod method, int origin) {
    using M = engine::Image::FillMethod;
    if (method == M::Horizontal || method == M::Vertical) return origin == 1 ? 180.0f : 0.0f;
    switch (origin) {
        case 0:  // bottom
            return 180.0f;
        case 1:  // right
            return -90.0f;
        case 3:  // left
            return 90.0f;
        default:  // top
            return 0.0f;
    }
}

void AddImage(const engine::Image& image, const Placed& at, DrawList& list) {
    glm::vec4 color = Rgba(image.drawColor());
    if (color.a <= 0.002f) return;
    RectItem& r = list.AddRect(at.centre - at.size * 0.5f, at.size, color, image.sprite);
    r.rotation = at.degrees;
    r.depth = at.depth;
    using M = engine::Image::FillMethod;
    if (image.fillMethod == M::None) return;
    r.fill = image.fillMethod == M::Horizontal ? Fill::Horizontal
             : image.fillMethod == M::Vertical ? Fill::Vertical
                                               : Fill::Radial;
    r.fillAmount = image.shownFill();
    r.rotation += FillTurn(image.fillMethod, image.fillOrigin);
}

HAlign Horizontal(engine::Text::Alignment a) {
    using A = engine::Text::Alignment;
    switch (a) {
        case A::UpperLeft:
        case A::MiddleLeft:
        case A::LowerLeft:
            return HAlign::Left;
        case A::UpperRight:
        case A::MiddleRight:
        case A::LowerRight:
            return HAlign::Right;
        default:
            return HAlign::Center;
    }
}

VAlign Vertical(engine::Text::Alignment a) {
    using A = engine::Text::Alignment;
    switch (a) {
        case A::UpperLeft:
        case A::UpperCenter:
        case A::UpperRight:
            return VAlign::Top;
        case A::LowerLeft:
        case A::LowerCenter:
        case A::LowerRight:
            return VAlign::Bottom;
        default:
            return VAlign::Middle;
    }
}

void AddText(const engine::Text& text, const Placed& at, DrawList& list) {
    if (text.text.empty()) return;
    glm::vec4 color = Rgba(text.drawColor());
    if (color.a <= 0.002f) return;
    const float size = float(text.fontSize) * at.pixelsPerUnit;
    if (size < 2.0f) return;  // too small to read
    TextItem& t = list.AddText(text.text, at.centre - at.size * 0.5f, size, color);
    t.size = at.size;
    t.align = Horizontal(text.alignment);
    t.verticalAlign = Vertical(text.alignment);
    t.bold = text.bold;
    t.depth = at.depth;
    // Light labels over the busy cafe read better with a dark rim.
    const float light = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    if (light > 0.55f) {
        t.outlineWidth = std::max(1.0f, size * 0.06f);
        t.outlineColor = {0.0f, 0.0f, 0.0f, 0.55f * color.a};
    }
}

}  // namespace

void CanvasView::Fill(engine::Scene& scene, const Camera& view, glm::ivec2 screen, DrawList& list) {
    engine::UISystem* ui = scene.FindSystem<engine::UISystem>();
    if (!ui) return;
    std::vector<engine::Canvas*> canvases = ui->CanvasesInDrawOrder();
    // World canvases come first: those hidden by the shapes in front of them, then those
    // drawn over the cafe; within each, the farthest first.
    auto firstScreen = std::find_if(canvases.begin(), canvases.end(),
                                    [](const engine::Canvas* c) { return c->isScreenSpace(); });
    const glm::mat4 toView = ViewMatrix(view);
    auto depth = [&](const engine::Canvas* c) {
        return (toView * glm::vec4(glm::vec3(c->transform().position()), 1.0f)).z;
    };
    std::stable_sort(canvases.begin(), firstScreen,
                     [&](const engine::Canvas* a, const engine::Canvas* b) {
                         if (OverTheCafe(*a) != OverTheCafe(*b)) return OverTheCafe(*b);
                         return depth(a) > depth(b);
                     });
    Projector camera;
    camera.view = toView;
    camera.projection =
        ProjectionMatrix(view, screen.y > 0 ? float(screen.x) / float(screen.y) : 1);
    camera.screen = glm::vec2(screen);
    camera.nearClip = std::max(view.nearClip, 0.001f);  // as the projection has it
    for (const engine::Canvas* c : canvases) AddCanvas(*c, camera, list);
}

void CanvasView::AddCanvas(const engine::Canvas& canvas, const Projector& camera, DrawList& list) {
    graphics_.clear();
    engine::UISystem::CollectGraphics(canvas, graphics_);
    for (const engine::Graphic* g : graphics_) {
        const engine::UIRect* rect = g->rect();
        Placed at;
        if (!rect || !Place(*rect, canvas, camera, at)) continue;
        const engine::Graphic& graphic = *g;
        if (auto* image = dynamic_cast<const engine::Image*>(&graphic))
            AddImage(*image, at, list);
        else if (auto* text = dynamic_cast<const engine::Text*>(&graphic))
            AddText(*text, at, list);
    }
}

}  // namespace render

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
namespace {

glm::vec4 Rgba(engine::Color c) { return {c.r, c.g, c.b, c.a}; }

// An element's rectangle on screen: its centre, its size along its own axes and how far
// those are turned.
struct Placed {
    glm::vec2 centre{0.0f};
    glm::vec2 size{0.0f};
    float degrees = 0;
    float pixelsPerUnit = 1;  // screen pixels per canvas unit, for font sizes
};

bool Place(const engine::UIRect& rect, const engine::Canvas& canvas, const Camera& view,
           glm::ivec2 screen, Placed& out) {
    const std::array<engine::Vector3, 4> world = rect.WorldCorners();  // bl, tl, tr, br
    glm::vec2 c[4];
    for (int i = 0; i < 4; ++i) {
        if (canvas.isScreenSpace()) {
            c[i] = {world[i].x, world[i].y};
            continue;
        }
        const glm::vec3 s = WorldToScreen(view, screen, world[i]);
        if (s.z <= view.nearClip) return false;  // behind the camera
        c[i] = {s.x, s.y};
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
    // World canvases come first; among them the farthest is drawn first.
    auto firstScreen = std::find_if(canvases.begin(), canvases.end(),
                                    [](const engine::Canvas* c) { return c->isScreenSpace(); });
    const glm::mat4 toView = ViewMatrix(view);
    auto depth = [&](const engine::Canvas* c) {
        return (toView * glm::vec4(glm::vec3(c->transform().position()), 1.0f)).z;
    };
    std::stable_sort(
        canvases.begin(), firstScreen,
        [&](const engine::Canvas* a, const engine::Canvas* b) { return depth(a) > depth(b); });
    for (const engine::Canvas* c : canvases) AddCanvas(*c, view, screen, list);
}

void CanvasView::AddCanvas(const engine::Canvas& canvas, const Camera& view, glm::ivec2 screen,
                           DrawList& list) {
    graphics_.clear();
    engine::UISystem::CollectGraphics(canvas, graphics_);
    for (const engine::Graphic* g : graphics_) {
        const engine::UIRect* rect = g->rect();
        Placed at;
        if (!rect || !Place(*rect, canvas, view, screen, at)) continue;
        const engine::Graphic& graphic = *g;
        if (auto* image = dynamic_cast<const engine::Image*>(&graphic))
            AddImage(*image, at, list);
        else if (auto* text = dynamic_cast<const engine::Text*>(&graphic))
            AddText(*text, at, list);
    }
}

}  // namespace render

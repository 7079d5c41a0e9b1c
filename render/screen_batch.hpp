#pragma once
// ScreenBatch: turns the 2D items of a draw list (rectangles with sprites, fills and
// rotation; text labels) into one list of triangles in screen pixels, in the items' order,
// cut into runs of one paint each, so that the interface takes a handful of draws. Items of
// canvases in the world carry their depth into their own runs, to be drawn depth-tested.
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "render/draw_list.hpp"
#include "render/paint.hpp"

namespace render {

class FontAtlas;

struct ScreenVertex {
    glm::vec2 position;  // pixels, origin bottom-left
    glm::vec2 uv;
    glm::u8vec4 color;
    glm::u8vec4 outline;    // text only
    float layer;            // sprite layer, or one of SpriteLibrary's special layers
    float outlineDistance;  // text only: how far below the edge value the outline reaches
    float depth;            // GL depth, for items of world canvases (ScreenDepth)
};

class ScreenBatch {
  public:
    using LayerOf = std::function<float(const std::string& sprite)>;

    void Build(const std::vector<ScreenItem>& items, const FontAtlas* font, const LayerOf& layerOf);
    const std::vector<ScreenVertex>& vertices() const { return vertices_; }
    const std::vector<PaintRun>& runs() const { return runs_; }
    int glyphs() const { return glyphs_; }

  private:
    void Rect(const RectItem& rect, float layer, bool sliced);
    void Text(const TextItem& text, const FontAtlas& font);
    void Triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);

    std::vector<ScreenVertex> vertices_;
    std::vector<PaintRun> runs_;
    int glyphs_ = 0;
    bool depthTested_ = false;  // of the item being added
};

}  // namespace render

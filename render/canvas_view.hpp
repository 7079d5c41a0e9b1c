#pragma once
// CanvasView: the interface part of a frame. It lays the images and labels of the scene's
// canvases out as screen rectangles and text, in the order the engine's UI draws and
// touches them: canvases in the world first (order bubbles, price tags; projected through
// the view, the farthest first), then the screen canvases by sorting order. Colours are the
// elements' own times their button tint and canvas-group alpha; fill amounts cut images.
#include <glm/vec2.hpp>
#include <vector>

#include "render/draw_list.hpp"

namespace engine {
class Canvas;
class Graphic;
class Scene;
}  // namespace engine

namespace render {

class CanvasView {
  public:
    void Fill(engine::Scene& scene, const Camera& view, glm::ivec2 screen, DrawList& list);

  private:
    void AddCanvas(const engine::Canvas& canvas, const Camera& view, glm::ivec2 screen,
                   DrawList& list);
    std::vector<engine::Graphic*> graphics_;
};

}  // namespace render

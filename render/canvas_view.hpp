#pragma once
// CanvasView: the interface part of a frame. It lays the images and labels of the scene's
// canvases out as screen rectangles and text, in the order the engine's UI draws and
// touches them: canvases in the world first (order bubbles, price tags; projected through
// the view, the farthest first), then the screen canvases by sorting order. Colours are the
// elements' own times their button tint and canvas-group alpha; fill amounts cut images.
// Items of canvases in the world carry their depth, so that what stands in front of them
// hides them; a world canvas with a sorting order above 0 (a price tag) is drawn after the
// others and over the cafe's shapes, characters included.
#include <glm/vec2.hpp>
#include <vector>

#include "render/draw_list.hpp"

namespace engine {
class Canvas;
class Graphic;
class Scene;
}  // namespace engine

namespace render {

struct Projector;

class CanvasView {
  public:
    void Fill(engine::Scene& scene, const Camera& view, glm::ivec2 screen, DrawList& list);

  private:
    void AddCanvas(const engine::Canvas& canvas, const Projector& camera, DrawList& list);
    std::vector<engine::Graphic*> graphics_;
};

}  // namespace render

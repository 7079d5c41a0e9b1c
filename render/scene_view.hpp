#pragma once
// SceneView: what the player sees of the engine's scene this frame, as a DrawList. It walks
// the scene graph as it is and keeps nothing between frames: the main camera gives the view,
// mesh renderers become lit shapes (see-through while their scenery's "ToTrans" flag is set),
// sprite renderers become world sprites (path lines), particle effects small bursts of specks,
// and the canvases the interface on top (CanvasView).
#include <glm/vec2.hpp>

#include "render/canvas_view.hpp"
#include "render/draw_list.hpp"

namespace engine {
class Camera;
class GameObject;
class Scene;
}  // namespace engine

namespace render {

struct SceneViewOptions {
    // Opacity of scenery between the camera and the player (its "ToTrans" flag is set).
    float fadedAlpha = 0.3f;
};

struct SceneViewStats {
    int objects = 0;  // active objects walked
    int shapes = 0;
    int sprites = 0;
    int specks = 0;
    int screenItems = 0;
};

class SceneView {
  public:
    explicit SceneView(SceneViewOptions options = {}) : options_(options) {}

    // Empties `list` and fills it from `scene` for a screen of `screen` pixels.
    void Fill(engine::Scene& scene, glm::ivec2 screen, DrawList& list);
    const SceneViewStats& stats() const { return stats_; }

    // The view through `camera`; with none, the cafe's usual look from above and behind the
    // origin, so a scene without a camera still shows.
    static Camera ViewOf(const engine::Camera* camera);

  private:
    void Walk(const engine::GameObject& object, bool faded, DrawList& list);

    SceneViewOptions options_;
    SceneViewStats stats_;
    CanvasView canvases_;
};

}  // namespace render

#pragma once
// SpriteRenderer: a flat picture in the object's local XY plane (path-line segments, world
// pointers), or turned to face the camera. `size` is the drawn size in local units.
#include <string>

#include "engine/fx/renderer.hpp"

namespace engine {

// Simple stretches the picture over the size; Tiled repeats it once per local unit (path
// lines keep their dashes whatever their length); Sliced keeps the picture's border.
enum class SpriteDrawMode { Simple, Sliced, Tiled };

class SpriteRenderer : public Renderer {
  public:
    std::string sprite;  // a sprite or icon name of the front end; empty: plain colour
    Vector2 size{1, 1};  // width along local X, height along local Y
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    bool faceCamera = false;  // drawn parallel to the screen, whatever the rotation

    Bounds bounds() const override;
};

}  // namespace engine

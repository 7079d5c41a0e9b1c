#pragma once
// DrawList: everything one frame shows, as plain values. The 3D part is a camera, a light,
// lit shapes, world-space sprites and particles; the 2D part is a list of rectangles and
// text labels in screen pixels (origin bottom-left), drawn in list order on top (those of
// canvases in the world still hidden by the shapes in front of them).
// Axes as in the engine: +X right, +Y up, +Z forward; the camera looks along its own +Z.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <variant>
#include <vector>

namespace render {

// Unit shapes, centred on their origin: a box of 1 x 1 x 1; a sphere 1 across; a cylinder
// and a capsule 1 across and 2 tall along Y; a plane of 1 x 1 in XZ facing +Y.
enum class Shape { Box, Sphere, Cylinder, Capsule, Plane };
inline constexpr int kShapeCount = 5;

struct Camera {
    glm::vec3 position{0.0f, 10.0f, -10.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

// One sun and a sky/ground ambient term.
struct Light {
    glm::vec3 direction{-0.35f, -0.85f, 0.4f};  // the way the light travels
    glm::vec3 color{0.56f, 0.54f, 0.50f};
    glm::vec3 skyAmbient{0.56f, 0.57f, 0.62f};     // on faces turned up
    glm::vec3 groundAmbient{0.42f, 0.39f, 0.37f};  // on faces turned down
};

struct ShapeItem {
    Shape shape = Shape::Box;
    glm::mat4 world{1.0f};
    glm::vec4 color{1.0f};  // alpha below 1 draws see-through, sorted back to front
    bool castShadow = true;
};

// A quad in world space lying in its local XY plane, `size` wide (X) and tall (Y).
struct SpriteItem {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec2 size{1.0f};
    glm::vec4 color{1.0f};
    std::string sprite;       // a sprite or icon name; empty: plain colour
    bool faceCamera = false;  // turn parallel to the screen, ignoring `rotation`
    glm::vec2 tiling{1.0f};   // how many times the picture repeats across and along
};

struct Particle {
    glm::vec3 position{0.0f};
    float size = 0.1f;  // world units across
    glm::vec4 color{1.0f};
};

// Tiny camera-facing quads sharing one picture ("circle" by default; "white" for squares).
struct ParticleBurst {
    std::string sprite = "circle";
    std::vector<Particle> particles;
};

enum class Fill { None, Horizontal, Vertical, Radial };

// Where an item of a canvas in the world lies in depth, so that walls and counters standing
// in front of it hide it as they hide shapes behind them. The item is flat, so its GL depth
// (normalised device z, -1 near to 1 far) at a pixel (x, y) is slope.x * x + slope.y * y +
// offset. Items without one (the screen's own interface) are drawn over everything.
struct ScreenDepth {
    bool tested = false;
    glm::vec2 slope{0.0f};
    float offset = 0.0f;

    float At(glm::vec2 pixel) const { return slope.x * pixel.x + slope.y * pixel.y + offset; }
};

// A rectangle in screen pixels, optionally showing a sprite or icon tinted by `color`.
struct RectItem {
    glm::vec2 position{0.0f};  // bottom-left corner before rotation
    glm::vec2 size{0.0f};
    glm::vec4 color{1.0f};
    std::string sprite;  // empty: plain colour; "rounded" keeps its corners at any size
    // Shows only part of the rectangle: from the left, from the bottom, or clockwise from
    // twelve o'clock (timers, pie progress).
    Fill fill = Fill::None;
    float fillAmount = 1.0f;
    float rotation = 0.0f;       // degrees, counter-clockwise about the centre
    float cornerRadius = -1.0f;  // for "rounded"; negative: a quarter of the shorter side
    ScreenDepth depth;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Bottom, Middle, Top };

// A text label: UTF-8, "\n" breaks lines. The text is aligned inside the box at `position`
// (bottom-left corner) of `size`; with a size of zero `position` is the anchor point.
struct TextItem {
    std::string text;
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
    float fontSize = 32.0f;  // pixels per em
    glm::vec4 color{1.0f};
    HAlign align = HAlign::Center;
    VAlign verticalAlign = VAlign::Middle;
    bool bold = false;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;  // pixels
    ScreenDepth depth;
};

using ScreenItem = std::variant<RectItem, TextItem>;

struct DrawList {
    Camera camera;
    Light light;
    glm::vec4 clearColor{0.55f, 0.78f, 0.88f, 1.0f};
    float shadowStrength = 0.35f;  // opacity of a soft shadow right under a resting object

    std::vector<ShapeItem> shapes;
    std::vector<SpriteItem> sprites;
    std::vector<ParticleBurst> particles;
    std::vector<ScreenItem> screen;  // drawn in this order, later items on top

    // Empties the item lists; the camera, light and colours stay.
    void Clear();

    // Every shape but a plane casts a shadow unless told otherwise.
    ShapeItem& AddShape(Shape shape, const glm::mat4& world, glm::vec4 color);
    SpriteItem& AddSprite(const std::string& sprite, glm::vec3 position, glm::vec2 size,
                          glm::vec4 color = glm::vec4(1.0f));
    RectItem& AddRect(glm::vec2 position, glm::vec2 size, glm::vec4 color,
                      const std::string& sprite = {});
    // An icon or sprite `size` pixels across, centred on `center`.
    RectItem& AddIcon(const std::string& name, glm::vec2 center, float size,
                      glm::vec4 tint = glm::vec4(1.0f));
    TextItem& AddText(const std::string& text, glm::vec2 anchor, float fontSize,
                      glm::vec4 color = glm::vec4(1.0f));
};

// A world matrix from position, rotation and scale (scale first, then rotation).
glm::mat4 Trs(glm::vec3 position, glm::quat rotation = glm::quat(1, 0, 0, 0),
              glm::vec3 scale = glm::vec3(1.0f));

}  // namespace render

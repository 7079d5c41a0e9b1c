/*
 * Each Add method fills an item with the caller's values, leaves its other fields at their
 * defaults, appends it and returns a reference for setting the rest. That reference holds only
 * until the next item joins the same vector, which may then move its storage. Rectangles, icons
 * and text share `screen`, so adding one can end a reference to another.
 */
#include "render/draw_list.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace render {

// The vectors keep their capacity, so later frames can reuse the storage.
void DrawList::Clear() {
    shapes.clear();
    sprites.clear();
    particles.clear();
    screen.clear();
}

ShapeItem& DrawList::AddShape(Shape shape, const glm::mat4& world, glm::vec4 color) {
    ShapeItem item;
    item.shape = shape;
    item.world = world;
    item.color = color;
    item.castShadow = shape != Shape::Plane;
    return shapes.emplace_back(item);
}

SpriteItem& DrawList::AddSprite(const std::string& sprite, glm::vec3 position, glm::vec2 size,
                                glm::vec4 color) {
    SpriteItem item;
    item.sprite = sprite;
    item.position = position;
    item.size = size;
    item.color = color;
    return sprites.emplace_back(item);
}

RectItem& DrawList::AddRect(glm::vec2 position, glm::vec2 size, glm::vec4 color,
                            const std::string& sprite) {
    RectItem item;
    item.position = position;
    item.size = size;
    item.color = color;
    item.sprite = sprite;
    return std::get<RectItem>(screen.emplace_back(item));
}

RectItem& DrawList::AddIcon(const std::string& name, glm::vec2 center, float size, glm::vec4 tint) {
    return AddRect(center - glm::vec2(size * 0.5f), glm::vec2(size), tint, name);
}

TextItem& DrawList::AddText(const std::string& text, glm::vec2 anchor, float fontSize,
                            glm::vec4 color) {
    TextItem item;
    item.text = text;
    item.position = anchor;
    item.fontSize = fontSize;
    item.color = color;
    return std::get<TextItem>(screen.emplace_back(item));
}

// glm::scale multiplies on the right, so the scale acts first. `rotation` must be of unit length:
// it is not normalised here.
glm::mat4 Trs(glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

}  // namespace render

#pragma once
// The stand-in art of the cafe, since there are no drawn pictures: a few plain sprites
// (white, circle, blob, ring, rounded, chevron, and the sound switches' speaker and note)
// and the icons (coin, star, pizza, pasta, bottle, arrow, lock, box, till), each painted from
// simple shapes by name.
#include <string>
#include <vector>

#include "render/image.hpp"

namespace render {

// Every name that PaintSprite knows, plain sprites first.
const std::vector<std::string>& SpriteNames();
bool IsIcon(const std::string& name);
// Corner size of "rounded" as a share of its picture, for drawing it nine-sliced.
inline constexpr float kRoundedCornerShare = 0.25f;

// The picture called `name`, `size` pixels square, premultiplied; empty when the name is
// not known.
Image PaintSprite(const std::string& name, int size);

}  // namespace render

#pragma once
// RendererBakes: what a renderer bakes without GL at its start, made by Renderer::Bake (on any
// thread, while the window opens) and handed to Renderer::Create.
#include <string>

#include "render/font_atlas.hpp"
#include "render/sprite_library.hpp"

namespace render {

struct RendererBakes {
    FontAtlas font;
    std::string fontProblem;  // a face that could not be read
    SpriteLibrary::Pictures pictures;
};

}  // namespace render

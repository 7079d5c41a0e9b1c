#include "render/sprite_library.hpp"

#include <epoxy/gl.h>

#include "render/paint.hpp"
#include "render/sprite_art.hpp"

namespace render {

SpriteLibrary::~SpriteLibrary() {
    if (texture_) glDeleteTextures(1, &texture_);
}

void SpriteLibrary::Build(int size) {
    const auto& names = SpriteNames();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size, size, GLsizei(names.size()), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Image image = PaintSprite(names[i], size);
        // GL takes the first row as v = 0; pictures are stored top row first, so v grows
        // downward here and the quads map their top edge to v = 0.
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, GLint(i), size, size, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, image.rgba.data());
        layers_[names[i]] = int(i);
    }
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

float SpriteLibrary::Layer(const std::string& name, std::vector<std::string>& problems) {
    if (name.empty() || name == "white") return kPlainLayer;
    if (name == "blob") return kBlobLayer;
    auto it = layers_.find(name);
    if (it != layers_.end()) return float(it->second);
    // A kind of a known picture ("pizza_margaritta", "pasta_2") shows as that picture.
    const auto cut = name.find('_');
    if (cut != std::string::npos && cut > 0) {
        it = layers_.find(name.substr(0, cut));
        if (it != layers_.end()) return float(it->second);
    }
    if (reported_.insert(name).second) problems.push_back("unknown sprite name \"" + name + "\"");
    return kPlainLayer;
}

}  // namespace render

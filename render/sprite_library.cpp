#include "render/sprite_library.hpp"

#include <epoxy/gl.h>

#include <algorithm>

#include "render/bake_cache.hpp"
#include "render/image.hpp"
#include "render/paint.hpp"
#include "render/sprite_art.hpp"
#include "render/sprite_source_hash.hpp"

namespace render {

SpriteLibrary::~SpriteLibrary() {
    if (texture_) glDeleteTextures(1, &texture_);
}

namespace {

// Each layer of `size` pixels across halved (a box of four texels to one): the pictures are
// premultiplied, so plain averages blend their edges right.
void HalveLayers(const std::vector<std::uint8_t>& in, int size, int layers,
                 std::vector<std::uint8_t>& out) {
    const int half = std::max(1, size / 2);
    const int step = size > 1 ? 2 : 1;
    out.assign(std::size_t(half) * half * 4 * layers, 0);
    const std::size_t inLayer = std::size_t(size) * size * 4,
                      outLayer = std::size_t(half) * half * 4;
    for (int layer = 0; layer < layers; ++layer) {
        const std::uint8_t* src = in.data() + inLayer * layer;
        std::uint8_t* dst = out.data() + outLayer * layer;
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x) {
                const std::uint8_t* a = src + (std::size_t(y * step) * size + x * step) * 4;
                const std::uint8_t* b = a + (step - 1) * 4;
                const std::uint8_t* c = a + std::size_t(step - 1) * size * 4;
                const std::uint8_t* d = c + (step - 1) * 4;
                for (int k = 0; k < 4; ++k)
                    dst[(std::size_t(y) * half + x) * 4 + k] =
                        std::uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
    }
}

}  // namespace

std::vector<std::uint8_t> SpriteLibrary::Paint(int size, const BakeCache* cache) {
    const auto& names = SpriteNames();
    const std::size_t each = std::size_t(size) * std::size_t(size) * 4;
    BakeKey key;
    key.Add("sprites").Add(CAFE_SPRITE_SOURCE_HASH).AddValue(size);
    for (const std::string& name : names) key.Add(name);
    std::vector<std::uint8_t> texels;
    if (cache && cache->Read("sprites", key.value(), texels) &&
        texels.size() == each * names.size())
        return texels;
    texels.clear();
    texels.reserve(each * names.size());
    for (const std::string& name : names) {
        Image image = PaintSprite(name, size);
        image.rgba.resize(each);  // a picture is always the size asked for
        texels.insert(texels.end(), image.rgba.begin(), image.rgba.end());
    }
    if (cache) cache->Write("sprites", key.value(), texels);
    return texels;
}

SpriteLibrary::Pictures SpriteLibrary::Prepare(int size, const BakeCache* cache) {
    Pictures pictures;
    pictures.size = size;
    pictures.levels.push_back(Paint(size, cache));
    // The smaller levels are averaged here rather than by glGenerateMipmap, which a software
    // GL driver runs as a draw per layer and level (most of a window's start there).
    const int layers = int(SpriteNames().size());
    for (int levelSize = size; levelSize > 1; levelSize = std::max(1, levelSize / 2)) {
        std::vector<std::uint8_t> smaller;
        HalveLayers(pictures.levels.back(), levelSize, layers, smaller);
        pictures.levels.push_back(std::move(smaller));
    }
    return pictures;
}

void SpriteLibrary::Build(int size, const BakeCache* cache) { Build(Prepare(size, cache)); }

void SpriteLibrary::Build(const Pictures& pictures) {
    const auto& names = SpriteNames();
    const auto layers = GLsizei(names.size());
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL takes the first row as v = 0; pictures are stored top row first, so v grows
    // downward here and the quads map their top edge to v = 0.
    int levelSize = pictures.size;
    for (std::size_t l = 0; l < pictures.levels.size(); ++l) {
        glTexImage3D(GL_TEXTURE_2D_ARRAY, GLint(l), GL_RGBA8, levelSize, levelSize, layers, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, pictures.levels[l].data());
        levelSize = std::max(1, levelSize / 2);
    }
    for (std::size_t i = 0; i < names.size(); ++i) layers_[names[i]] = int(i);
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

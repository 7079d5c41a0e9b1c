#pragma once
// FontAtlas: the regular and bold faces of the UI font, rasterised once into one texture
// of signed distances, so that a label is sharp at any pixel size and can carry an
// outline. Lays out labels (alignment in a box, several lines, kerning) as glyph quads.
#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/draw_list.hpp"

namespace render {

struct GlyphQuad {
    glm::vec2 lo, hi;      // pixels, origin bottom-left
    glm::vec2 uvLo, uvHi;  // uv of the corner at (lo.x, hi.y) and of (hi.x, lo.y)
};

class BakeCache;

class FontAtlas {
  public:
    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Reads the two font files and bakes the atlas. A face that cannot be read is named in
    // `error`; the other face then serves for both. False when neither can be read. With a
    // cache, an atlas baked before from the same font files is read from there instead, and
    // one baked now is kept there.
    bool Load(const std::string& regularPath, const std::string& boldPath, std::string* error,
              const BakeCache* cache = nullptr);
    bool loaded() const;

    // One byte per texel, top row first: distance to the glyph edge, 0.5 on the edge.
    const std::vector<std::uint8_t>& texels() const { return texels_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Width and height in pixels of `text` set at `fontSize` (the height counts every line).
    glm::vec2 Measure(const std::string& text, float fontSize, bool bold) const;
    // The quads of a label, placed and aligned as the item asks.
    void Layout(const TextItem& item, std::vector<GlyphQuad>& out) const;
    // How far the distance value changes per screen pixel at `fontSize`; the outline of a
    // label of width w pixels lies w times this below the edge value.
    float DistancePerPixel(float fontSize) const;
    // The widest outline the atlas can draw at `fontSize`, in pixels.
    float MaxOutline(float fontSize) const;

  private:
    struct Face;
    const Face* FaceFor(bool bold) const;
    std::uint64_t BakeKeyOf() const;
    void Bake();
    void WriteBaked(const BakeCache& cache, std::uint64_t key) const;
    bool ReadBaked(const BakeCache& cache, std::uint64_t key);
    float LineWidth(const Face& face, const std::u32string& line, float scale) const;

    std::unique_ptr<Face> regular_;
    std::unique_ptr<Face> bold_;
    std::vector<std::uint8_t> texels_;
    int width_ = 0;
    int height_ = 0;
};

// UTF-8 to code points; a broken sequence becomes U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace render

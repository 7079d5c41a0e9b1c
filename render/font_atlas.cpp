/*
 * Turns a regular and a bold font face into one signed distance field atlas, and turns text into
 * quads that sample it. Load reads the faces and then fills the glyph tables and texels, from the
 * cache when it holds a matching bake and by rasterising otherwise. Measure and Layout take text
 * along the same path: UTF-8 to code points, code points to lines, lines to kerned widths.
 * Advances stay in font units and bitmap places in atlas pixels until a font size scales them, so
 * one bake serves text of different sizes. Without a loaded face, Measure gives zero and Layout
 * adds nothing.
 */
#include "render/font_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "render/bake_cache.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace render {
namespace {

constexpr float kBakeSize = 48.0f;  // pixels per em of the atlas glyphs
constexpr int kPadding = 8;         // distance field margin around each glyph, atlas pixels
constexpr unsigned char kOnEdge = 128;
// 128 / 8 = 16 per atlas pixel: the value falls from 128 on the outline to 0 exactly at the outer
// end of the margin, 8 pixels away.
constexpr float kDistanceScale = float(kOnEdge) / kPadding;  // value change per atlas pixel
constexpr int kAtlasWidth = 1024;

// The code points that get a glyph. It must keep '?', which Find puts in for the rest; the control
// codes between the two ranges are left out. A code point listed twice would be packed twice.
std::vector<char32_t> Repertoire() {
    std::vector<char32_t> cps;
    for (char32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (char32_t c = 160; c < 256; ++c) cps.push_back(c);
    for (char32_t c : {U'\u2026', U'\u2022', U'\u20AC', U'\u2190', U'\u2191', U'\u2192', U'\u2193',
                       U'\u2605', U'\uFFFD'})
        cps.push_back(c);
    return cps;
}

}  // namespace

struct FontAtlas::Face {
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // place in the atlas; w == 0: nothing to draw
        float xoff = 0, yoff = 0;        // bitmap top-left from the pen, atlas pixels, y down
        float advance = 0;               // font units
    };
    // info points into these bytes, so they must stay unchanged in place for as long as the face
    // is used.
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    float emScale = 0;  // font units to pixels for a 1-pixel em
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<char32_t, Glyph> glyphs;

    // A code point without a glyph shows as '?'. The result is null only when the face has no '?'
    // either, and callers then skip the character.
    const Glyph* Find(char32_t cp) const {
        auto it = glyphs.find(cp);
        if (it == glyphs.end()) it = glyphs.find(U'?');
        return it == glyphs.end() ? nullptr : &it->second;
    }
};

// Defined here, after Face, because destroying the face pointers needs the complete type.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

// The lead byte tells how many bytes follow and leaves its low bits; each further byte adds six.
// E2 82 AC: two follow, 2, then 0x82, then 0x20AC, the euro sign. A bad lead byte, a sequence cut
// off by the end of the text or a wrong following byte gives U+FFFD and skips one byte only, so
// that a good character right after the damage is still read.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= text.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            if ((c >> 6) != 2) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

bool FontAtlas::loaded() const { return regular_ || bold_; }

// Either face stands in for the other when that one did not load; null only when neither did.
const FontAtlas::Face* FontAtlas::FaceFor(bool bold) const {
    if (bold && bold_) return bold_.get();
    return regular_ ? regular_.get() : bold_.get();
}

bool FontAtlas::Load(const std::string& regularPath, const std::string& boldPath,
                     std::string* error, const BakeCache* cache) {
    std::string problems;
    auto open = [&](const std::string& path) -> std::unique_ptr<Face> {
        auto face = std::make_unique<Face>();
        // Read whole: the faces are 0.7 MB each.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        // The stream was opened at its end, so the position is the file size; -1 marks a file that
        // did not open.
        const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
        if (size > 0) {
            face->file.resize(std::size_t(size));
            in.seekg(0);
            if (!in.read(reinterpret_cast<char*>(face->file.data()), size)) face->file.clear();
        }
        // An empty buffer takes the -1 path, which keeps the font parser away from it and later
        // picks the "cannot read" message.
        int offset = face->file.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->file.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->file.data(), offset)) {
            if (!problems.empty()) problems += "; ";
            problems += face->file.empty() ? "cannot read the font file " : "not a font file: ";
            problems += path;
            return nullptr;
        }
        face->emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        return face;
    };
    // Both files are tried even if the first fails, so the error can name both. One face is enough
    // to go on: error may hold text although Load returns true.
    regular_ = open(regularPath);
    bold_ = open(boldPath);
    if (error) *error = problems;
    if (!loaded()) return false;

    const std::uint64_t key = BakeKeyOf();
    if (cache && ReadBaked(*cache, key)) return true;
    Bake();
    if (cache) WriteBaked(*cache, key);
    return true;
}

// Covers what the bake is made from: the constants, the repertoire and the bytes of both faces.
// The presence flags tell a lone regular face from the same file loaded as bold, which matters
// because the baked data does not say which face its glyphs belong to. A new constant that shapes
// the atlas has to be added here.
std::uint64_t FontAtlas::BakeKeyOf() const {
    BakeKey key;
    key.Add("font atlas");
    key.AddValue(kBakeSize).AddValue(kPadding).AddValue(kOnEdge).AddValue(kAtlasWidth);
    const std::vector<char32_t> repertoire = Repertoire();
    key.AddValue(repertoire.size()).Add(repertoire.data(), repertoire.size() * sizeof(char32_t));
    for (const Face* face : {regular_.get(), bold_.get()}) {
        key.AddValue(face != nullptr);
        if (face) key.AddValue(face->file.size()).Add(face->file.data(), face->file.size());
    }
    return key.value();
}

void FontAtlas::Bake() {
    // Rasterise every glyph of both faces, then pack them in rows.
    struct Bitmap {
        Face* face;
        char32_t cp;
        unsigned char* pixels;
        int w, h;
    };
    std::vector<Bitmap> bitmaps;
    for (Face* face : {regular_.get(), bold_.get()}) {
        if (!face) continue;
        float scale = face->emScale * kBakeSize;
        for (char32_t cp : Repertoire()) {
            int index = stbtt_FindGlyphIndex(&face->info, int(cp));
            // Index 0 means the face lacks the character; it gets no entry, so Find falls back to
            // '?'. The space is kept regardless, since text needs its advance.
            if (index == 0 && cp != U' ') continue;
            Face::Glyph g;
            int advance = 0, lsb = 0;
            stbtt_GetGlyphHMetrics(&face->info, index, &advance, &lsb);
            g.advance = float(advance);
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* sdf = stbtt_GetGlyphSDF(&face->info, scale, index, kPadding, kOnEdge,
                                                   kDistanceScale, &w, &h, &xoff, &yoff);
            g.xoff = float(xoff);
            g.yoff = float(yoff);
            // Stored even when there is no bitmap, as for a space: w stays 0, so Layout draws no
            // quad but still moves the pen.
            face->glyphs[cp] = g;
            if (sdf) bitmaps.push_back({face, cp, sdf, w, h});
        }
    }
    // Tallest first: the glyphs sharing a row are then close in height, and little of the row is
    // wasted.
    std::sort(bitmaps.begin(), bitmaps.end(),
              [](const Bitmap& a, const Bitmap& b) { return a.h > b.h; });
    int x = 1, y = 1, rowHeight = 0;
    for (Bitmap& b : bitmaps) {
        // The extra 1 leaves an empty texel between neighbours and at the border, so that filtered
        // sampling does not pick up the next glyph. At x = 1000 a bitmap 30 wide would need 1031
        // texels, so it opens a new row.
        if (x + b.w + 1 > kAtlasWidth) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        Face::Glyph& g = b.face->glyphs[b.cp];
        g.x = x;
        g.y = y;
        g.w = b.w;
        g.h = b.h;
        x += b.w + 1;
        rowHeight = std::max(rowHeight, b.h);
    }
    width_ = kAtlasWidth;
    // Doubled until the last row and its border fit: rows ending at 300 give 512.
    height_ = 64;
    while (height_ < y + rowHeight + 1) height_ *= 2;
    texels_.assign(std::size_t(width_) * height_, 0);
    for (Bitmap& b : bitmaps) {
        const Face::Glyph& g = b.face->glyphs[b.cp];
        for (int row = 0; row < b.h; ++row)
            std::copy_n(b.pixels + row * b.w, b.w, &texels_[std::size_t(g.y + row) * width_ + g.x]);
        stbtt_FreeSDF(b.pixels, nullptr);
    }
}

// The baked atlas: its size and texels, then per face the glyphs (code point and place).
void FontAtlas::WriteBaked(const BakeCache& cache, std::uint64_t key) const {
    BakeWriter w;
    w.Put(std::int32_t(width_));
    w.Put(std::int32_t(height_));
    w.PutBytes(texels_.data(), texels_.size());
    for (const Face* face : {regular_.get(), bold_.get()}) {
        if (!face) continue;
        w.Put(std::uint32_t(face->glyphs.size()));
        // In code point order, so that the same atlas always bakes to the same bytes.
        std::vector<char32_t> cps;
        for (const auto& entry : face->glyphs) cps.push_back(entry.first);
        std::sort(cps.begin(), cps.end());
        for (char32_t cp : cps) {
            const Face::Glyph& g = face->glyphs.at(cp);
            w.Put(std::uint32_t(cp));
            for (int v : {g.x, g.y, g.w, g.h}) w.Put(std::int32_t(v));
            for (float v : {g.xoff, g.yoff, g.advance}) w.Put(v);
        }
    }
    cache.Write("font_atlas", key, w.bytes);
}

// Everything is read into locals and checked first; the members change only at the end. A false
// return therefore leaves the atlas as it was, and Load bakes anew. The order of reads must match
// WriteBaked.
bool FontAtlas::ReadBaked(const BakeCache& cache, std::uint64_t key) {
    std::vector<std::uint8_t> bytes;
    if (!cache.Read("font_atlas", key, bytes)) return false;
    BakeReader r(bytes);
    std::int32_t width = 0, height = 0;
    // The bounds are checked before the size is used to allocate: at most 1024 by 65536 texels.
    if (!r.Get(width) || !r.Get(height) || width != kAtlasWidth || height <= 0 ||
        height > (1 << 16))
        return false;
    std::vector<std::uint8_t> texels(std::size_t(width) * std::size_t(height));
    if (!r.GetBytes(texels.data(), texels.size())) return false;
    std::unordered_map<char32_t, Face::Glyph> read[2];
    int at = 0;
    for (const Face* face : {regular_.get(), bold_.get()}) {
        std::unordered_map<char32_t, Face::Glyph>& glyphs = read[at++];
        if (!face) continue;
        std::uint32_t count = 0;
        if (!r.Get(count) || count > 0x10000) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t cp = 0;
            std::int32_t place[4] = {};
            float offsets[3] = {};
            if (!r.Get(cp) || !r.Get(place) || !r.Get(offsets)) return false;
            Face::Glyph g;
            g.x = place[0];
            g.y = place[1];
            g.w = place[2];
            g.h = place[3];
            // A glyph reaching out of the atlas would read past its texels when drawn.
            if (g.x < 0 || g.y < 0 || g.w < 0 || g.h < 0 || g.x + g.w > width || g.y + g.h > height)
                return false;
            g.xoff = offsets[0];
            g.yoff = offsets[1];
            g.advance = offsets[2];
            glyphs[char32_t(cp)] = g;
        }
    }
    // Bytes left over mean that the data does not have the expected layout.
    if (!r.atEnd()) return false;
    width_ = width;
    height_ = height;
    texels_ = std::move(texels);
    if (regular_) regular_->glyphs = std::move(read[0]);
    if (bold_) bold_->glyphs = std::move(read[1]);
    return true;
}

// Layout adds up kerning and advances in the same way. The two must stay in step, or centred and
// right-aligned lines would be off.
float FontAtlas::LineWidth(const Face& face, const std::u32string& line, float scale) const {
    float width = 0.0f;
    char32_t prev = 0;
    for (char32_t cp : line) {
        const Face::Glyph* g = face.Find(cp);
        if (!g) continue;
        if (prev) width += stbtt_GetCodepointKernAdvance(&face.info, int(prev), int(cp)) * scale;
        width += g->advance * scale;
        prev = cp;
    }
    return width;
}

namespace {

// Gives at least one line, even for empty text, so that lines.size() - 1 in the callers cannot
// wrap around. A final newline adds an empty line, and dropping '\r' makes CRLF count as one
// break.
std::vector<std::u32string> SplitLines(const std::u32string& text) {
    std::vector<std::u32string> lines(1);
    for (char32_t cp : text) {
        if (cp == U'\n')
            lines.emplace_back();
        else if (cp != U'\r')
            lines.back().push_back(cp);
    }
    return lines;
}

}  // namespace

glm::vec2 FontAtlas::Measure(const std::string& text, float fontSize, bool bold) const {
    const Face* face = FaceFor(bold);
    if (!face || fontSize <= 0.0f) return glm::vec2(0.0f);
    float scale = face->emScale * fontSize;
    auto lines = SplitLines(DecodeUtf8(text));
    float width = 0.0f;
    for (const auto& line : lines) width = std::max(width, LineWidth(*face, line, scale));
    float lineHeight = float(face->ascent - face->descent + face->lineGap) * scale;
    // Descent is negative below the baseline, and the line gap counts only between lines. With
    // ascent 800, descent -200, gap 100 and scale 0.02, two lines take 20 + 22 = 42.
    float height = float(face->ascent - face->descent) * scale + (lines.size() - 1) * lineHeight;
    return {width, height};
}

// Appends to out without clearing it, so several items can share one list.
void FontAtlas::Layout(const TextItem& item, std::vector<GlyphQuad>& out) const {
    const Face* face = FaceFor(item.bold);
    if (!face || item.fontSize <= 0.0f || !std::isfinite(item.fontSize)) return;
    const float scale = face->emScale * item.fontSize;
    const float bake = item.fontSize / kBakeSize;  // screen pixels per atlas pixel
    const auto lines = SplitLines(DecodeUtf8(item.text));
    const float ascent = face->ascent * scale;
    const float lineHeight = float(face->ascent - face->descent + face->lineGap) * scale;
    const float blockHeight =
        float(face->ascent - face->descent) * scale + (lines.size() - 1) * lineHeight;

    // Screen y runs upwards and position is the low corner of the box. For Middle, a box from 100
    // to 160 with a block of 42 gives top = 100 + 30 + 21 = 151, so the text spans 109 to 151.
    float top = item.position.y + item.size.y;
    if (item.verticalAlign == VAlign::Bottom) top = item.position.y + blockHeight;
    if (item.verticalAlign == VAlign::Middle)
        top = item.position.y + item.size.y * 0.5f + blockHeight * 0.5f;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float baseline = top - ascent - float(i) * lineHeight;
        const float width = LineWidth(*face, lines[i], scale);
        float pen = item.position.x;
        if (item.align == HAlign::Center) pen += item.size.x * 0.5f - width * 0.5f;
        if (item.align == HAlign::Right) pen += item.size.x - width;
        char32_t prev = 0;
        for (char32_t cp : lines[i]) {
            const Face::Glyph* g = face->Find(cp);
            if (!g) continue;
            if (prev) pen += stbtt_GetCodepointKernAdvance(&face->info, int(prev), int(cp)) * scale;
            if (g->w > 0) {
                GlyphQuad q;
                // yoff counts down from the baseline, hence the subtraction. At font size 24 bake
                // is 0.5: yoff -40 and h 50 put the quad from 5 below the baseline to 20 above.
                // The quad includes the distance margin, so neighbouring quads may overlap.
                q.lo = {pen + g->xoff * bake, baseline - (g->yoff + g->h) * bake};
                q.hi = {pen + (g->xoff + g->w) * bake, baseline - g->yoff * bake};
                // Atlas rows run downwards, so uvLo.y is the top of the glyph and belongs to hi.y,
                // not lo.y.
                q.uvLo = {float(g->x) / width_, float(g->y) / height_};
                q.uvHi = {float(g->x + g->w) / width_, float(g->y + g->h) / height_};
                out.push_back(q);
            }
            pen += g->advance * scale;
            prev = cp;
        }
    }
}

// Change of the texel value, scaled to 0..1, per screen pixel: 16 / 255 at size 48, about 0.063,
// and twice that at size 24, where a screen pixel spans two atlas pixels. The lower limit avoids
// dividing by zero.
float FontAtlas::DistancePerPixel(float fontSize) const {
    return kDistanceScale / 255.0f * kBakeSize / std::max(fontSize, 1e-3f);
}

// Widest outline the margin can hold, in screen pixels: 7 at size 48, 3.5 at size 24. One atlas
// pixel is held back because the field reaches 0 at the full margin, where distances can no longer
// be told apart.
float FontAtlas::MaxOutline(float fontSize) const {
    return float(kPadding - 1) * fontSize / kBakeSize;
}

}  // namespace render

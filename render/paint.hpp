#pragma once
// Paint: how a run of flat triangles (shadow blobs, sprites, particles, the interface) is
// coloured. Each paint has its own small fragment shader, because software GL pays for
// every branch of a shader that would pick among them per pixel; batches are cut into runs
// of one paint, kept in drawing order.
#include <vector>

namespace render {

enum class Paint { Plain, Picture, Glyph, Blob };
inline constexpr int kPaintCount = 4;

// Besides the layers of the sprite texture (0 and up), a vertex's layer can name these.
inline constexpr float kGlyphLayer = -1.0f;  // a glyph of the font atlas
inline constexpr float kPlainLayer = -2.0f;  // plain colour, no texture read
inline constexpr float kBlobLayer = -3.0f;   // the soft round blob, worked out in the shader

inline Paint PaintOf(float layer) {
    if (layer >= 0.0f) return Paint::Picture;
    if (layer > -1.5f) return Paint::Glyph;
    return layer > -2.5f ? Paint::Plain : Paint::Blob;
}

// A stretch of consecutive triangles with one paint: `count` vertices from `first`;
// `depthTested` when they are hidden behind what the 3D view drew in front of them.
struct PaintRun {
    Paint paint;
    int first;
    int count;
    bool depthTested = false;
};

// Adds `count` vertices from `firstVertex` to the last run when it has the same paint and
// depth test and ends there; otherwise starts a new run.
void ExtendRuns(std::vector<PaintRun>& runs, Paint paint, int firstVertex, int count,
                bool depthTested = false);

// The fragment shader body for one paint. Its inputs: vUv, vColor (straight alpha),
// vOutline and the flat vParams (x: layer, y: outline reach of a glyph).
const char* PaintFragmentShader(Paint paint);

}  // namespace render

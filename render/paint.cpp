#include "render/paint.hpp"

#include <string>

namespace render {
namespace {

const char* kPrelude = R"(
uniform mediump sampler2DArray uSprites;
uniform mediump sampler2D uFont;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
flat in vec2 vParams;
out vec4 fragColor;
)";

const char* kPlain = R"(
void main() { fragColor = vec4(vColor.rgb * vColor.a, vColor.a); }
)";

const char* kPicture = R"(
void main() {
    fragColor = texture(uSprites, vec3(vUv, vParams.x)) * vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

// A glyph's distance field: smooth over about a pixel, with an outline reaching vParams.y
// below the edge value, the fill laid over it.
const char* kGlyph = R"(
const float kEdge = 128.0 / 255.0;
void main() {
    float d = texture(uFont, vUv).r;
    float soft = max(fwidth(d) * 0.6, 1e-4);
    float body = smoothstep(kEdge - soft, kEdge + soft, d);
    float rim = smoothstep(kEdge - vParams.y - soft, kEdge - vParams.y + soft, d);
    vec4 fill = vec4(vColor.rgb, 1.0) * vColor.a * body;
    fragColor = fill + vec4(vOutline.rgb, 1.0) * vOutline.a * rim * (1.0 - fill.a);
}
)";

// Full in the middle, fading out over the outer half, as SpritePainter::SoftSpot paints it.
const char* kBlob = R"(
void main() {
    float fade = 1.0 - smoothstep(0.45, 1.0, length(vUv * 2.0 - 1.0));
    fragColor = vec4(vColor.rgb * vColor.a, vColor.a) * fade;
}
)";

}  // namespace

void ExtendRuns(std::vector<PaintRun>& runs, Paint paint, int firstVertex, int count,
                bool depthTested) {
    if (!runs.empty() && runs.back().paint == paint && runs.back().depthTested == depthTested &&
        runs.back().first + runs.back().count == firstVertex) {
        runs.back().count += count;
    } else {
        runs.push_back({paint, firstVertex, count, depthTested});
    }
}

const char* PaintFragmentShader(Paint paint) {
    static const std::string bodies[kPaintCount] = {
        std::string(kPrelude) + kPlain, std::string(kPrelude) + kPicture,
        std::string(kPrelude) + kGlyph, std::string(kPrelude) + kBlob};
    return bodies[int(paint)].c_str();
}

}  // namespace render

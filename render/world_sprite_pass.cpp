/*
 * Gathers shadow blobs, sprites and particles as world-space triangles in one CPU list and draws
 * them blended. Draw fills vertices_ and runs_ through Blob and Quad, uploads the whole list once,
 * then issues a draw per run in the order the geometry was added. Both helpers extend runs_ before
 * they push vertices, because the vertex count at that moment is where the new piece starts. Build
 * must have succeeded before Draw, since it creates the programs, the vertex array and the buffer.
 */
#include "render/world_sprite_pass.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/sprite_library.hpp"

namespace render {
namespace {

// Positions arrive in world space, so there is no model matrix. The outputs have to match the
// inputs of the PaintFragmentShader sources by name and type, or linking fails; the ones without
// vertex data are set to zero.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aLayer;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
flat out vec2 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = vec4(0.0);
    vParams = vec2(aLayer, 0.0);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Clamps before converting, as a value outside 0..1 would not fit a byte. Rounding picks the
// nearest step: 0.25 gives 63.75 and so 64, where truncation would give 63.
glm::u8vec4 Bytes(glm::vec4 c) {
    return glm::u8vec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

WorldSpritePass::~WorldSpritePass() {
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool WorldSpritePass::Build(std::string* error, ProgramBinaries* binaries) {
    for (int p = 0; p < kPaintCount; ++p) {
        if (!programs_[p].Build("world sprites", kVertex, PaintFragmentShader(Paint(p)), error,
                                binaries))
            return false;
        // glUniform1i writes to the program in use, so this comes first. Unit 0 matches the
        // GL_TEXTURE0 that Draw binds, and the program keeps the value.
        glUseProgram(programs_[p].id());
        glUniform1i(programs_[p].Uniform("uSprites"), 0);
        uViewProjection_[p] = programs_[p].Uniform("uViewProjection");
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    // Must be bound before the attribute pointers are set: each pointer records the buffer bound
    // at that moment in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, layer)));
    glBindVertexArray(0);
    return true;
}

void WorldSpritePass::Quad(const glm::vec3 (&c)[4], glm::vec2 tiling, glm::vec4 color,
                           float layer) {
    // Pictures are stored top row first, so the top edge takes v = 0.
    const glm::vec2 uv[4] = {{0, 0}, {tiling.x, 0}, {tiling.x, tiling.y}, {0, tiling.y}};
    const glm::u8vec4 bytes = Bytes(color);
    // The count has to equal the vertices pushed below. With 12 already stored, this quad covers
    // 12 to 17.
    ExtendRuns(runs_, PaintOf(layer), int(vertices_.size()), 6);
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back({c[i], uv[i], bytes, layer});
}

// Lays the blob flat in the XZ plane at its centre's height. The lo and hi bounds are in radii,
// and a blob cut short by them is drawn as a rectangle.
void WorldSpritePass::Blob(const ShadowBlob& b, float layer) {
    const glm::u8vec4 bytes = Bytes(glm::vec4(0, 0, 0, b.opacity));
    auto at = [&](glm::vec2 p) {  // p in radii from the centre
        return Vertex{b.centre + glm::vec3(p.x * b.radius.x, 0, p.y * b.radius.y),
                      (p + 1.0f) * 0.5f, bytes, layer};
    };
    if (b.lo == glm::vec2(-1.0f) && b.hi == glm::vec2(1.0f)) {
        // The blob is round: an octagon around its circle leaves out a sixth of the square's
        // pixels, each of which would have been blended for nothing.
        constexpr int kSides = 8;
        // Pushes the corners out to about 1.08 radii so that the sides, not the corners, touch the
        // circle and none of it is cut off.
        const float reach = 1.0f / std::cos(glm::pi<float>() / kSides);
        glm::vec2 ring[kSides];
        for (int i = 0; i < kSides; ++i) {
            // The half step puts corner 0 at 22.5 degrees, which squares the octagon to the axes
            // and keeps its uv within 0..1.
            const float a = glm::two_pi<float>() * (float(i) + 0.5f) / kSides;
            ring[i] = reach * glm::vec2(std::cos(a), -std::sin(a));
        }
        ExtendRuns(runs_, PaintOf(layer), int(vertices_.size()), (kSides - 2) * 3);
        // A fan from corner 0: (0,1,2), (0,2,3) up to (0,6,7), six triangles or 18 vertices.
        for (int i = 1; i + 1 < kSides; ++i)
            for (int k : {0, i, i + 1}) vertices_.push_back(at(ring[k]));
        return;
    }
    const glm::vec2 c[4] = {{b.lo.x, b.hi.y}, b.hi, {b.hi.x, b.lo.y}, b.lo};
    ExtendRuns(runs_, PaintOf(layer), int(vertices_.size()), 6);
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(at(c[i]));
}

int WorldSpritePass::Draw(const DrawList& list, const std::vector<ShadowBlob>& blobs,
                          const glm::mat4& view, const glm::mat4& viewProjection,
                          SpriteLibrary& sprites, std::vector<std::string>& problems) {
    vertices_.clear();
    runs_.clear();
    const float blob = sprites.Layer("blob", problems);
    for (const ShadowBlob& b : blobs) Blob(b, blob);

    const glm::quat cameraRotation = glm::normalize(list.camera.rotation);
    order_.clear();
    for (std::size_t i = 0; i < list.sprites.size(); ++i)
        order_.push_back({(view * glm::vec4(list.sprites[i].position, 1.0f)).z, i});
    // Larger view z goes first, so far to near relies on a view matrix whose z grows away from the
    // camera. Being stable, it keeps sprites of equal depth in list order.
    std::stable_sort(order_.begin(), order_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, i] : order_) {
        const SpriteItem& s = list.sprites[i];
        glm::quat q = s.faceCamera ? cameraRotation : glm::normalize(s.rotation);
        glm::vec3 right = q * glm::vec3(s.size.x * 0.5f, 0, 0);
        glm::vec3 up = q * glm::vec3(0, s.size.y * 0.5f, 0);
        const glm::vec3 corners[4] = {s.position - right + up, s.position + right + up,
                                      s.position + right - up, s.position - right - up};
        Quad(corners, s.tiling, s.color, sprites.Layer(s.sprite, problems));
    }

    const glm::vec3 camRight = cameraRotation * glm::vec3(0.5f, 0, 0);
    const glm::vec3 camUp = cameraRotation * glm::vec3(0, 0.5f, 0);
    for (const ParticleBurst& burst : list.particles) {
        const float layer = sprites.Layer(burst.sprite, problems);
        for (const Particle& p : burst.particles) {
            glm::vec3 r = camRight * p.size, u = camUp * p.size;
            const glm::vec3 corners[4] = {p.position - r + u, p.position + r + u,
                                          p.position + r - u, p.position - r - u};
            Quad(corners, glm::vec2(1.0f), p.color, layer);
        }
    }
    // Leaves before any GL state is touched.
    if (vertices_.empty()) return 0;

    for (int p = 0; p < kPaintCount; ++p) {
        glUseProgram(programs_[p].id());
        glUniformMatrix4fv(uViewProjection_[p], 1, GL_FALSE, glm::value_ptr(viewProjection));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, sprites.texture());
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    // Expects fragment colours already multiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Lifts blobs and floor sprites off the surfaces they lie on.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    for (const PaintRun& run : runs_) {
        glUseProgram(programs_[int(run.paint)].id());
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
    }
    // Sets fixed values rather than the caller's earlier ones, so culling and depth writes are on
    // afterwards. Blending stays enabled.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return int(runs_.size());
}

}  // namespace render

/*
 * Draws a list of shapes in few GL calls by keeping the meshes in one shared vertex and index
 * buffer and giving each instance its matrix, colour and cut flag from a second buffer. Build has
 * to succeed once before Draw, which needs its programs, index ranges and vertex array. Draw
 * leaves out unseen shapes, picks meshes, lets PlanFloor take the floor out, and stages the rest
 * as opaque, then see-through, then floor pieces. It then paints the floor without depth, the
 * opaque shapes with depth writes and the see-through ones blended over them. The vectors filled
 * on the way are members, so their memory is reused from frame to frame.
 */
#include "render/shape_pass.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "render/meshes.hpp"
#include "render/view_volume.hpp"

namespace render {
namespace {

// Build puts the SHADING and FLOOR_SLABS defines in front of this text, so it does not compile
// alone. The cut works on world height: over a floor whose top is 0, a vertex at y = -0.1 gets
// -0.0995 and is cut away, while one at y = 0.2 stays. A vertex over no slab keeps floorTop at
// -1e30, so its distance is hugely positive and nothing is cut there.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iWorld0;
layout(location = 3) in vec4 iWorld1;
layout(location = 4) in vec4 iWorld2;
layout(location = 5) in vec4 iWorld3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in float iCut;
uniform mat4 uViewProjection;
uniform vec4 uFloorSlabs[FLOOR_SLABS];
uniform float uFloorTops[FLOOR_SLABS];
uniform int uFloorCount;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
SHADING out vec4 vColor;
#ifdef GL_ES
out float vClip;
#endif
void main() {
    mat4 world = mat4(iWorld0, iWorld1, iWorld2, iWorld3);
    mat3 m = mat3(world);
    // Dividing by the squared scale of each axis turns the normal as the inverse
    // transpose would, for any rotated and scaled shape, without inverting a matrix.
    vec3 scale2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vec3 n = normalize(m * (aNormal / scale2));
    float sun = max(dot(n, uToLight), 0.0);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vColor = vec4(iColor.rgb * (ambient + uLightColor * sun), iColor.a);
    vec4 position = world * vec4(aPosition, 1.0);
    // What reaches into a floor painted beforehand is cut where that floor would hide it.
    float floorTop = -1e30;
    if (iCut > 0.5) {
        for (int i = 0; i < uFloorCount; ++i) {
            vec4 r = uFloorSlabs[i];
            if (all(greaterThanEqual(position.xz, r.xy - 1e-3)) &&
                all(lessThanEqual(position.xz, r.zw + 1e-3)))
                floorTop = max(floorTop, uFloorTops[i]);
        }
    }
    // A hair below the floor's top, so that no pixel is left between a cut edge and the floor.
#ifdef GL_ES
    vClip = position.y - floorTop + 0.0005;  // OpenGL ES has no clip distances: see below
#else
    gl_ClipDistance[0] = position.y - floorTop + 0.0005;
#endif
    gl_Position = uViewProjection * position;
}
)";

// The colour leaves multiplied by its alpha, which the GL_ONE, GL_ONE_MINUS_SRC_ALPHA blending in
// Draw counts on: a red of 1.0 at alpha 0.5 is written as 0.5.
const char* kFragment = R"(
SHADING in vec4 vColor;
out vec4 fragColor;
#ifdef GL_ES
// The clip plane of the cut, done by hand: the fragments below it are discarded.
in float vClip;
#endif
void main() {
#ifdef GL_ES
    if (vClip < 0.0) discard;
#endif
    fragColor = vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

}  // namespace

// The GL context must still be current here. glDeleteBuffers ignores names that are zero, so the
// buffers need no check of their own.
ShapePass::~ShapePass() {
    GLuint buffers[] = {vertices_, indices_, instances_};
    glDeleteBuffers(3, buffers);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// The programs are built before any buffer is made, so a failed Build returns false with the
// vertex array and buffer names still zero.
bool ShapePass::Build(std::string* error, ProgramBinaries* binaries) {
    for (Program* p : {&smooth_, &flat_}) {
        std::string shading = p == &flat_ ? "#define SHADING flat\n" : "#define SHADING smooth\n";
        // The shader arrays get their length from the same constant that limits the floor slabs in
        // C++, so the two sizes cannot drift apart.
        shading += "#define FLOOR_SLABS " + std::to_string(kMaxFloorSlabs) + "\n";
        if (!p->gl.Build("shapes", (shading + kVertex).c_str(), (shading + kFragment).c_str(),
                         error, binaries))
            return false;
        p->uViewProjection = p->gl.Uniform("uViewProjection");
        p->uLight = p->gl.Uniform("uToLight");
        p->uLightColor = p->gl.Uniform("uLightColor");
        p->uSky = p->gl.Uniform("uSky");
        p->uGround = p->gl.Uniform("uGround");
        p->uFloorSlabs = p->gl.Uniform("uFloorSlabs");
        p->uFloorTops = p->gl.Uniform("uFloorTops");
        p->uFloorCount = p->gl.Uniform("uFloorCount");
    }

    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    // Runs one step past the shapes' meshes, to kSlabSidesMesh. The other numbers are shape *
    // kMeshDetailCount + detail, the same sum that PickMesh and Draw use; with three details, mesh
    // 7 is shape 2 at detail 1.
    for (int m = 0; m <= kMeshCount; ++m) {
        Mesh mesh = m == kSlabSidesMesh ? BuildBoxSides()
                                        : BuildMesh(static_cast<Shape>(m / kMeshDetailCount),
                                                    static_cast<MeshDetail>(m % kMeshDetailCount));
        // Each mesh counts its indices from zero, so they are shifted by the vertices already
        // stored: after 24 vertices, a mesh's index 0 becomes 24.
        auto base = std::uint32_t(vertices.size());
        firstIndex_[m] = int(indices.size());
        indexCount_[m] = int(mesh.indices.size());
        vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
        for (std::uint32_t i : mesh.indices) indices.push_back(base + i);
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vertices_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The null offset relies on the position being the first member of MeshVertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &indices_);
    // The vertex array records the index buffer binding, so this must happen while vao_ is bound.
    // The GL_ARRAY_BUFFER binding is not recorded that way; each glVertexAttribPointer call
    // captures it instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instances_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Locations 2 to 7 advance once per instance rather than per vertex. Their pointers are not
    // set here; PointInstances does that before each draw.
    for (GLuint a = 2; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return true;
}

// GL 3.3 and WebGL 2 have no base instance, so each draw re-aims the per-instance
// attributes at its first instance instead.
void ShapePass::PointInstances(std::size_t first) {
    // Both vao_ and instances_ must be bound on entry, because the pointers below are stored in
    // the former and read from the latter. A matrix attribute takes one location per column, so
    // world fills 2 to 5, and the offsets work because it is the first member of Instance.
    auto offset = first * sizeof(Instance);
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offset + column * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offset + offsetof(Instance, color)));
    glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offset + offsetof(Instance, cut)));
}

// The side mesh lies past the last shape, so its number is tested by itself and the shape worked
// out from it matches no real one. The program chosen here must have had its uniforms set by Draw
// already.
void ShapePass::Use(int mesh) {
    auto shape = static_cast<Shape>(mesh / kMeshDetailCount);
    bool flat = mesh == kSlabSidesMesh || shape == Shape::Box || shape == Shape::Plane;
    glUseProgram((flat ? flat_ : smooth_).gl.id());
}

namespace {

// On-screen radius in pixels below which a round shape takes the medium or coarse mesh.
constexpr float kMediumBelowPixels = 150.0f;
constexpr float kCoarseBelowPixels = 24.0f;

}  // namespace

// Boxes and planes stay at Fine. For the others, the longest axis times the length of the half
// extents gives a radius that does not underrate the shape however it is turned.
int ShapePass::PickMesh(const ShapeItem& s, const glm::mat4& view, float focalPixels) const {
    MeshDetail detail = MeshDetail::Fine;
    if (s.shape != Shape::Box && s.shape != Shape::Plane) {
        const float depth = (view * s.world[3]).z;
        const float reach =
            std::max({glm::length(glm::vec3(s.world[0])), glm::length(glm::vec3(s.world[1])),
                      glm::length(glm::vec3(s.world[2]))}) *
            glm::length(ShapeHalfExtents(s.shape));
        // Pixels on screen are reach * focalPixels / depth; multiplying by depth instead avoids
        // the division. A reach of 0.5 with 1000 focal pixels at depth 10 spans 50 pixels, which
        // is under 150 but not under 24, so Medium stays. A shape whose centre is at or behind the
        // camera keeps Fine. The coarse test comes second so that it can overrule this one.
        if (depth > 0.0f && reach * focalPixels < kMediumBelowPixels * depth)
            detail = MeshDetail::Medium;
        if (depth > 0.0f && reach * focalPixels < kCoarseBelowPixels * depth)
            detail = MeshDetail::Coarse;
    }
    return int(s.shape) * kMeshDetailCount + int(detail);
}

int ShapePass::Draw(const DrawList& list, const glm::mat4& view, const glm::mat4& viewProjection,
                    float focalPixels) {
    // Comes before the early return, so that an empty list does not leave the previous frame's
    // floor list behind.
    floor_.floor.clear();
    if (list.shapes.empty()) return 0;
    const std::size_t n = list.shapes.size();
    // Pick each shape's mesh, leaving out what is invisible or wholly out of sight.
    const ViewVolume sight(viewProjection);
    // resize keeps old values, and shapes turned down before ShapeBounds runs do not overwrite
    // theirs, so a box here means something just where drawn_ is 1.
    bounds_.resize(n);
    drawn_.assign(n, 0);
    meshOf_.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const ShapeItem& s = list.shapes[i];
        // The range test guards the mesh arrays indexed by shape further down. Writing the alpha
        // test as a negated comparison also drops a NaN alpha.
        if (int(s.shape) < 0 || int(s.shape) >= kShapeCount || !(s.color.a > 0.001f)) continue;
        bounds_[i] = ShapeBounds(s);
        if (!sight.MaySee(bounds_[i])) continue;
        drawn_[i] = 1;
        meshOf_[i] = PickMesh(s, view, focalPixels);
    }
    // Must run before the loop below, which skips what isFloor marks; the cut flags, slabs and
    // pieces it leaves in floor_ are used further on.
    PlanFloor(list.shapes, bounds_, drawn_, list.camera.position, floor_);

    // Opaque shapes are grouped by mesh, see-through ones follow from far to near; the
    // floor goes last in the buffer but is drawn first.
    order_.clear();
    top_.clear();
    // The side mesh has no place in these counts, since floor pieces alone use it.
    int counts[kMeshCount] = {};
    for (std::size_t i = 0; i < n; ++i) {
        if (!drawn_[i] || floor_.isFloor[i]) continue;
        const ShapeItem& s = list.shapes[i];
        if (s.color.a >= 0.999f) {
            ++counts[meshOf_[i]];
            top_.push_back({meshOf_[i], bounds_[i].hi.y, i});
        } else {
            order_.push_back({(view * s.world[3]).z, i});
        }
    }
    // Opaque shapes that hide others go first, so that the depth test turns away the hidden
    // pixels before they are painted: in the cafe's view from above, round things (people,
    // food) before boxes and planes (furniture, walls, floors), and within a mesh the higher
    // tops first (a rug before the floor it lies on, the floor before the ground).
    static constexpr int kGroupOrder[kShapeCount] = {int(Shape::Sphere), int(Shape::Capsule),
                                                     int(Shape::Cylinder), int(Shape::Box),
                                                     int(Shape::Plane)};
    // Turns the counts into first slots, following the draw order. With 2 fine and 1 medium
    // spheres, fine starts at 0, medium at 2 and the next mesh at 3.
    int start[kMeshCount] = {};
    int next = 0;
    for (int g : kGroupOrder)
        for (int d = 0; d < kMeshDetailCount; ++d) {
            const int m = g * kMeshDetailCount + d;
            start[m] = next;
            next += counts[m];
        }
    const auto opaque = std::size_t(next);
    // Sorting by mesh number just brings equal meshes together; where a group lands in the buffer
    // comes from start. Within a mesh, shapes of equal height keep their list order.
    std::stable_sort(top_.begin(), top_.end(), [](const Top& a, const Top& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.height > b.height;
    });
    staged_.resize(opaque);
    int filled[kMeshCount] = {};
    auto instance = [&](std::size_t i) {
        return Instance{list.shapes[i].world, list.shapes[i].color, float(floor_.cut[i])};
    };
    for (const Top& t : top_) {
        // The running count places shapes of one mesh side by side: with a start of 5, the third
        // one lands in slot 7. The slots fill exactly, because counts and top_ grew together.
        const int slot = start[t.mesh] + filled[t.mesh]++;
        staged_[static_cast<std::size_t>(slot)] = instance(t.shape);
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [](const Far& a, const Far& b) { return a.depth > b.depth; });
    // Appended in sorted order, so order_[k] sits at slot opaque + k, which the see-through draws
    // below rely on.
    for (const Far& f : order_) staged_.push_back(instance(f.shape));
    // Taken before the pieces are added, so that piece i is found at floorStart + i. The pieces
    // get a cut of 0, as the floor must not be cut by itself.
    const std::size_t floorStart = staged_.size();
    for (const FloorPiece& piece : floor_.pieces)
        staged_.push_back({piece.world, piece.color, 0.0f});
    if (staged_.empty()) return 0;

    // The shader wants the direction towards the light, hence the minus sign. A zero direction
    // cannot be normalized without giving NaN, so the light then comes from straight above.
    glm::vec3 toLight = glm::length(list.light.direction) > 0.0f
                            ? -glm::normalize(list.light.direction)
                            : glm::vec3(0, 1, 0);
    // Uniform values belong to a program, so both need them before Use switches between the two.
    for (Program* p : {&smooth_, &flat_}) {
        glUseProgram(p->gl.id());
        glUniformMatrix4fv(p->uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(p->uLight, 1, glm::value_ptr(toLight));
        glUniform3fv(p->uLightColor, 1, glm::value_ptr(list.light.color));
        glUniform3fv(p->uSky, 1, glm::value_ptr(list.light.skyAmbient));
        glUniform3fv(p->uGround, 1, glm::value_ptr(list.light.groundAmbient));
        glUniform1i(p->uFloorCount, GLint(floor_.slabs.size()));
        // Guards slabs[0] against an empty vector. Slab values from an earlier frame may then
        // remain, but with a count of 0 the shader does not read them.
        if (!floor_.slabs.empty()) {
            glUniform4fv(p->uFloorSlabs, GLsizei(floor_.slabs.size()),
                         glm::value_ptr(floor_.slabs[0]));
            glUniform1fv(p->uFloorTops, GLsizei(floor_.slabTops.size()), floor_.slabTops.data());
        }
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staged_.size() * sizeof(Instance)), staged_.data(),
                 GL_STREAM_DRAW);
    // The index offset is in bytes, 4 for each 32-bit index. PointInstances depends on the
    // bindings made just above.
    auto draw = [&](int mesh, std::size_t first, std::size_t count) {
        Use(mesh);
        PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, indexCount_[mesh], GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(std::size_t(firstIndex_[mesh]) * 4),
                                GLsizei(count));
    };
#ifndef __EMSCRIPTEN__
    // OpenGL ES has no clip distances; there the fragment shader discards below the cut.
    const bool cuts =
        std::any_of(floor_.cut.begin(), floor_.cut.end(), [](std::uint8_t c) { return c != 0; });
    // Enabled just when some shape is cut, and turned off again at the end, because other programs
    // need not write gl_ClipDistance and its value would then be undefined.
    if (cuts) glEnable(GL_CLIP_DISTANCE0);
#endif

    int calls = 0;
    glDisable(GL_BLEND);
    if (!floor_.pieces.empty()) {
        // Painted over, lowest first: nothing of the floor is hidden by what lies under it.
        glDisable(GL_DEPTH_TEST);
        // With the depth test off GL writes no depth either, so the floor leaves no trace in the
        // depth buffer. Shapes reaching below it would be painted over it if the vertex shader did
        // not cut them.
        const auto& f = floor_.pieces;
        auto meshOf = [&](const FloorPiece& piece) {
            return piece.sidesOnly ? kSlabSidesMesh : int(piece.shape) * kMeshDetailCount;
        };
        // Joins only neighbouring pieces of the same mesh, because the painting order must hold:
        // box, box, plane, box makes three draws, not two.
        for (std::size_t i = 0; i < f.size();) {
            const int mesh = meshOf(f[i]);
            std::size_t j = i + 1;
            while (j < f.size() && meshOf(f[j]) == mesh) ++j;
            draw(mesh, floorStart + i, j - i);
            ++calls;
            i = j;
        }
        glEnable(GL_DEPTH_TEST);
    }
    // The opaque shapes must write depth, both to hide one another and for the see-through shapes
    // to be tested against.
    glDepthMask(GL_TRUE);
    for (int g : kGroupOrder)
        for (int d = 0; d < kMeshDetailCount; ++d) {
            const int m = g * kMeshDetailCount + d;
            if (!counts[m]) continue;
            draw(m, std::size_t(start[m]), std::size_t(counts[m]));
            ++calls;
        }
    if (!order_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // See-through shapes are still hidden by opaque ones in front, but write no depth, so they
        // do not block each other where they overlap.
        glDepthMask(GL_FALSE);
        // Runs of one mesh next to each other in depth order still share a draw.
        for (std::size_t i = 0; i < order_.size();) {
            int mesh = meshOf_[order_[i].shape];
            std::size_t j = i + 1;
            while (j < order_.size() && meshOf_[order_[j].shape] == mesh) ++j;
            draw(mesh, opaque + i, j - i);
            ++calls;
            i = j;
        }
        // Restored because glClear obeys the depth mask: left off, the next depth clear would do
        // nothing.
        glDepthMask(GL_TRUE);
    }
#ifndef __EMSCRIPTEN__
    if (cuts) glDisable(GL_CLIP_DISTANCE0);
#endif
    // Unbound so that an index buffer bound later by other code does not replace the one stored in
    // vao_.
    glBindVertexArray(0);
    return calls;
}

}  // namespace render

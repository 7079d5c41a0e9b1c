/*
 * Builds the unit shapes as indexed triangle lists with a normal at each vertex. A round shape
 * describes a profile from bottom to top, which AddLathe sweeps around the Y axis; the box and the
 * plane are laid out as quads. The builders take no care over winding: BuildMesh and BuildBoxSides
 * pass the finished mesh through OrientTriangles, which relies on the normals. ShapeHalfExtents
 * states the sizes separately, so a resized shape must be changed there too.
 */
#include "render/meshes.hpp"

#include <cmath>
#include <glm/geometric.hpp>

namespace render {
namespace {

constexpr float kPi = 3.14159265358979f;

// How finely the round shapes are cut: around the Y axis, and along a half circle.
struct Detail {
    int segments;
    // Capsule gives each of its ends half of these steps, so this should be even and at least 2;
    // with 1, AddArc would divide by zero.
    int arc;
};

// Makes every triangle wind so that its geometric normal agrees with its vertex normals;
// with the engine's left-handed view that is clockwise on screen from outside.
void OrientTriangles(Mesh& mesh) {
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f)
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

void AddQuad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// Each face has four vertices of its own, because a corner shared by three faces needs three
// normals: 24 vertices for the whole box, 16 without the Y faces.
Mesh Box(bool topAndBottom = true) {
    Mesh mesh;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == 1 && !topAndBottom) continue;
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = side;
            glm::vec3 u(0.0f), v(0.0f);
            // The in-plane axes follow the normal's axis cyclically: for axis 1 (Y), u lies along
            // Z and v along X. Their cross product points along the positive axis, so
            // OrientTriangles turns just the faces with side -1.
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            auto base = std::uint32_t(mesh.vertices.size());
            glm::vec3 centre = n * 0.5f;
            mesh.vertices.push_back({centre - u - v, n});
            mesh.vertices.push_back({centre + u - v, n});
            mesh.vertices.push_back({centre + u + v, n});
            mesh.vertices.push_back({centre - u + v, n});
            AddQuad(mesh, base, base + 1, base + 2, base + 3);
        }
    }
    return mesh;
}

struct ProfilePoint {
    float radius, y;  // position in the profile
    float nr, ny;     // normal in the profile
};

// A surface of revolution about Y through the profile points, bottom to top.
void AddLathe(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments) {
    auto base = std::uint32_t(mesh.vertices.size());
    for (const ProfilePoint& p : profile) {
        // The first vertex is repeated at the full turn, so the last quad needs no wrap back to
        // the start. With 32 segments a ring takes 33 vertices and the second ring starts at base
        // + 33.
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * kPi * float(s) / float(segments);
            glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
            mesh.vertices.push_back({dir * p.radius + glm::vec3(0, p.y, 0),
                                     glm::normalize(dir * p.nr + glm::vec3(0, p.ny, 0))});
        }
    }
    const auto ring = std::uint32_t(segments + 1);
    for (std::uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (std::uint32_t s = 0; s < std::uint32_t(segments); ++s) {
            std::uint32_t a = base + r * ring + s;
            AddQuad(mesh, a, a + 1, a + 1 + ring, a + ring);
        }
    }
}

// The rim has its own vertices instead of the side wall's: normals here point along Y, those of
// the wall outward, and sharing them would blur the edge in the lighting.
void AddCap(Mesh& mesh, float y, float normalY, int segments) {
    auto centre = std::uint32_t(mesh.vertices.size());
    mesh.vertices.push_back({{0, y, 0}, {0, normalY, 0}});
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * kPi * float(s) / float(segments);
        mesh.vertices.push_back({{0.5f * std::sin(a), y, 0.5f * std::cos(a)}, {0, normalY, 0}});
    }
    for (std::uint32_t s = 0; s < std::uint32_t(segments); ++s)
        mesh.indices.insert(mesh.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}

// Points on a half circle of radius 0.5 around height `centreY`, from angle `from` to `to`
// (radians, 0 pointing down).
void AddArc(std::vector<ProfilePoint>& profile, float centreY, float from, float to, int steps) {
    for (int i = 0; i <= steps; ++i) {
        // Angle 0 gives the bottom of the circle, pi / 2 its widest point with y equal to centreY.
        // Both ends are included, so 8 steps give 9 points; `steps` must not be 0.
        float a = from + (to - from) * float(i) / steps;
        float nr = std::sin(a), ny = -std::cos(a);
        profile.push_back({0.5f * nr, centreY + 0.5f * ny, nr, ny});
    }
}

Mesh Sphere(Detail d) {
    Mesh mesh;
    std::vector<ProfilePoint> profile;
    AddArc(profile, 0.0f, 0.0f, kPi, d.arc);
    AddLathe(mesh, profile, d.segments);
    return mesh;
}

Mesh Capsule(Detail d) {
    Mesh mesh;
    std::vector<ProfilePoint> profile;
    // The lower half circle ends at y -0.5 and the upper one starts at y 0.5, both at radius 0.5.
    // AddLathe joins those two rings as well, and that band is the straight wall.
    AddArc(profile, -0.5f, 0.0f, kPi / 2, d.arc / 2);
    AddArc(profile, 0.5f, kPi / 2, kPi, d.arc / 2);
    AddLathe(mesh, profile, d.segments);
    return mesh;
}

Mesh Cylinder(Detail d) {
    Mesh mesh;
    AddLathe(mesh, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, d.segments);
    AddCap(mesh, -1.0f, -1.0f, d.segments);
    AddCap(mesh, 1.0f, 1.0f, d.segments);
    return mesh;
}

Mesh Plane() {
    Mesh mesh;
    glm::vec3 n(0, 1, 0);
    mesh.vertices = {
        {{-0.5f, 0, -0.5f}, n}, {{0.5f, 0, -0.5f}, n}, {{0.5f, 0, 0.5f}, n}, {{-0.5f, 0, 0.5f}, n}};
    // This order faces down, since (1, 0, 0) cross (1, 0, 1) is (0, -1, 0); OrientTriangles swaps
    // both triangles to face up.
    AddQuad(mesh, 0, 1, 2, 3);
    return mesh;
}

}  // namespace

Mesh BuildMesh(Shape shape, MeshDetail level) {
    const Detail detail = level == MeshDetail::Fine     ? Detail{32, 16}
                          : level == MeshDetail::Medium ? Detail{16, 8}
                                                        : Detail{8, 4};
    Mesh mesh;
    switch (shape) {
        case Shape::Box:
            mesh = Box();
            break;
        case Shape::Sphere:
            mesh = Sphere(detail);
            break;
        case Shape::Cylinder:
            mesh = Cylinder(detail);
            break;
        case Shape::Capsule:
            mesh = Capsule(detail);
            break;
        case Shape::Plane:
            mesh = Plane();
            break;
    }
    OrientTriangles(mesh);
    return mesh;
}

Mesh BuildBoxSides() {
    Mesh mesh = Box(false);
    OrientTriangles(mesh);
    return mesh;
}

glm::vec3 ShapeHalfExtents(Shape shape) {
    switch (shape) {
        case Shape::Box:
        case Shape::Sphere:
            return {0.5f, 0.5f, 0.5f};
        case Shape::Cylinder:
        case Shape::Capsule:
            return {0.5f, 1.0f, 0.5f};
        case Shape::Plane:
            return {0.5f, 0.0f, 0.5f};
    }
    return glm::vec3(0.5f);
}

}  // namespace render

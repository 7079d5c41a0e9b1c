#include "render/scene_view.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <typeinfo>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/scene.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/fx/sprite_renderer.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "render/particle_specks.hpp"
#include "render/shadow_blobs.hpp"

namespace render {
namespace {

glm::vec4 Rgba(engine::Color c) { return {c.r, c.g, c.b, c.a}; }

Shape ShapeOf(engine::MeshShape s) {
    switch (s) {
        case engine::MeshShape::Box:
            return Shape::Box;
        case engine::MeshShape::Sphere:
            return Shape::Sphere;
        case engine::MeshShape::Cylinder:
            return Shape::Cylinder;
        case engine::MeshShape::Capsule:
            return Shape::Capsule;
        case engine::MeshShape::Plane:
            return Shape::Plane;
    }
    return Shape::Box;
}

// The engine's shapes fill the box of their size; the unit cylinder and capsule drawn here
// stand two units tall.
glm::mat4 UnitToShapeBox(Shape shape) {
    if (shape == Shape::Cylinder || shape == Shape::Capsule)
        return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 0.5f, 1.0f));
    return glm::mat4(1.0f);
}

// Flat or paper-thin: a floor, a rug, a zone outline, the thinnest slice of a cut tomato.
bool FlatSlab(const engine::Bounds& b) {
    const engine::Vector3 size = b.size();
    return size.y < 0.06f || size.y < 0.05f * std::max(size.x, size.z) ||
           std::min(size.x, size.z) < 0.02f;
}

// A cut disc (a pizza, a slice of dough) is a flat cylinder whose cuts run across its face:
// drawn as its shape fitted to what is left, a wedge would show as a small round disc. It is
// drawn instead as strips laid across the footprint the cuts left (its hull seen from above),
// which shows the wedge and the straight cut edges.
constexpr int kCutDiscStrips = 10;

bool CutDisc(const engine::MeshRenderer& r) {
    if (r.shape != engine::MeshShape::Cylinder || r.clipPlanes.empty()) return false;
    return std::abs(r.size.y) < 0.25f * std::min(std::abs(r.size.x), std::abs(r.size.z));
}

// The footprint of the hull in its local XZ plane, as a convex polygon (monotone chain).
std::vector<glm::vec2> Footprint(const std::vector<engine::Vector3>& points) {
    std::vector<glm::vec2> p;
    p.reserve(points.size());
    for (const engine::Vector3& q : points) p.emplace_back(q.x, q.z);
    std::sort(p.begin(), p.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (p.size() < 3) return p;
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
        hull[k++] = p[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

void AddCutDisc(const engine::MeshRenderer& r, glm::vec4 color, DrawList& list) {
    const std::vector<engine::Vector3>& points = r.hull().points();
    if (points.empty()) return;
    float lowY = points[0].y, highY = points[0].y;
    for (const engine::Vector3& q : points) {
        lowY = std::min(lowY, q.y);
        highY = std::max(highY, q.y);
    }
    const std::vector<glm::vec2> shape = Footprint(points);
    if (shape.size() < 3) return;
    float lowX = shape[0].x, highX = shape[0].x;
    for (glm::vec2 q : shape) {
        lowX = std::min(lowX, q.x);
        highX = std::max(highX, q.x);
    }
    const float step = (highX - lowX) / kCutDiscStrips;
    if (step <= 0) return;
    const glm::mat4& toWorld = r.transform().localToWorldMatrix();
    for (int i = 0; i < kCutDiscStrips; ++i) {
        const float x = lowX + step * (static_cast<float>(i) + 0.5f);
        float lowZ = 1e30f, highZ = -1e30f;
        for (std::size_t e = 0; e < shape.size(); ++e) {
            const glm::vec2 a = shape[e], b = shape[(e + 1) % shape.size()];
            if ((x < std::min(a.x, b.x)) || (x > std::max(a.x, b.x)) || a.x == b.x) continue;
            const float z = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
            lowZ = std::min(lowZ, z);
            highZ = std::max(highZ, z);
        }
        if (highZ <= lowZ) continue;
        const glm::vec3 centre{x, (lowY + highY) * 0.5f, (lowZ + highZ) * 0.5f};
        const glm::vec3 size{step, std::max(highY - lowY, 1e-4f), highZ - lowZ};
        ShapeItem& item =
            list.AddShape(Shape::Box, glm::scale(glm::translate(toWorld, centre), size), color);
        item.castShadow = false;
    }
}

void AddMesh(const engine::MeshRenderer& r, float fadedAlpha, bool faded, DrawList& list) {
    if (r.clippedAway()) return;
    if (CutDisc(r)) {
        glm::vec4 color = Rgba(r.color);
        if (faded) color.a = std::min(color.a, fadedAlpha);
        if (color.a > 0.0f) AddCutDisc(r, color, list);
        return;
    }
    const Shape shape = ShapeOf(r.shape);
    glm::mat4 world;
    if (r.clipPlanes.empty()) {
        world = r.shapeMatrix();
    } else {
        // A cut piece is drawn as its shape fitted to what the cuts left of it: cheap, and
        // the two halves of a sliced tomato no longer overlap.
        const engine::Bounds b = r.localBounds();
        glm::vec3 size = b.size();
        if (shape == Shape::Plane) size.y = 1;
        world = glm::scale(glm::translate(r.transform().localToWorldMatrix(), b.center), size);
    }
    glm::vec4 color = Rgba(r.color);
    if (faded) color.a = std::min(color.a, fadedAlpha);
    if (color.a <= 0.0f) return;
    ShapeItem& item = list.AddShape(shape, world * UnitToShapeBox(shape), color);
    // Zone markers and ghosts of unbought stations are see-through by authoring: a shadow
    // would make them look solid. Faded scenery keeps its shadow. Floors, rugs and outlines
    // are flat slabs lying on something: their blob would only darken what they cover, and
    // a heap of thin slices would leave a smudge.
    item.castShadow =
        item.castShadow && r.castShadows && (faded || r.color.a >= 0.5f) && !FlatSlab(r.bounds());
}

// A sprite lying flat (a path line's segment) stands on the navigation floor, under the floor
// slabs laid over it (the kitchen's tiles, the storage room's boards: 4 cm at most), which the
// depth test would let cover it: it is drawn this far up.
constexpr float kFlatSpriteLift = 0.06f;

void AddSprite(const engine::SpriteRenderer& r, bool faded, float fadedAlpha, DrawList& list) {
    const engine::Transform& t = r.transform();
    const engine::Vector3 scale = t.lossyScale();
    SpriteItem& s = list.AddSprite(r.sprite, t.position(), {r.size.x * scale.x, r.size.y * scale.y},
                                   Rgba(r.color));
    if (faded) s.color.a = std::min(s.color.a, fadedAlpha);
    s.rotation = t.rotation();
    s.faceCamera = r.faceCamera;
    const glm::vec3 normal = s.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    if (!s.faceCamera && std::abs(normal.y) > 0.9f) s.position.y += kFlatSpriteLift;
    // Tiled pictures repeat once per local unit (path lines keep their dashes).
    if (r.drawMode == engine::SpriteDrawMode::Tiled)
        s.tiling = glm::max(glm::abs(glm::vec2(r.size.x, r.size.y)), glm::vec2(1.0f));
}

void AddParticles(const engine::ParticleEffect& e, DrawList& list, int& specks) {
    if (!e.isAlive()) return;
    SpeckSource src;
    src.origin = e.transform().position();
    src.color = Rgba(e.startColor);
    src.time = e.time();
    src.playing = e.isPlaying();
    src.loop = e.loop;
    src.duration = e.duration;
    src.burstCount = e.burstCount;
    src.rateOverTime = e.rateOverTime;
    src.startSpeed = e.startSpeed;
    src.startSize = e.startSize;
    src.startLifetime = e.startLifetime;
    src.gravityModifier = e.gravityModifier;
    src.seed = std::uint32_t(e.instanceId()) * 7919u + std::uint32_t(e.playCount());
    ParticleBurst burst;
    MakeSpecks(src, burst.particles);
    if (burst.particles.empty()) return;
    specks += int(burst.particles.size());
    list.particles.push_back(std::move(burst));
}

// A shape that reaches in front of the near clip plane is cut away where the player would
// see it (the close-up of a mini-game passes right over the player's head): its blob on the
// table below would be a shadow of nothing.
void DropShadowsOfUnseen(DrawList& list) {
    const glm::vec3 forward = glm::normalize(list.camera.rotation) * glm::vec3(0, 0, 1);
    for (ShapeItem& s : list.shapes) {
        if (!s.castShadow) continue;
        const Bounds b = ShapeBounds(s);
        const glm::vec3 centre = (b.lo + b.hi) * 0.5f, half = (b.hi - b.lo) * 0.5f;
        const float nearest =
            glm::dot(forward, centre - list.camera.position) - glm::dot(glm::abs(forward), half);
        if (nearest < list.camera.nearClip) s.castShadow = false;
    }
}

bool Fades(const engine::Animator& a) {
    auto it = a.bools.find("ToTrans");
    return it != a.bools.end() && it->second;
}

}  // namespace

Camera SceneView::ViewOf(const engine::Camera* camera) {
    Camera view;
    if (!camera) {
        view.position = {0.0f, 13.0f, -9.1f};
        view.rotation = engine::FromEuler({55.0f, 0.0f, 0.0f});
        view.fieldOfView = 40.0f;
        return view;
    }
    const engine::Transform& t = camera->transform();
    view.position = t.position();
    view.rotation = t.rotation();
    view.fieldOfView = camera->fieldOfView;
    view.nearClip = camera->nearClipPlane;
    view.farClip = camera->farClipPlane;
    return view;
}

void SceneView::Fill(engine::Scene& scene, glm::ivec2 screen, DrawList& list) {
    list.Clear();
    stats_ = SceneViewStats{};
    const engine::Camera* camera = engine::Camera::main();
    // A main camera of another engine's scene (a test's) is not this one's.
    if (camera && camera->gameObject().scene() != &scene) camera = nullptr;
    list.camera = ViewOf(camera);
    list.clearColor = camera ? Rgba(camera->backgroundColor) : glm::vec4(0.55f, 0.78f, 0.88f, 1);
    list.clearColor.a = 1.0f;

    for (engine::GameObject* root : scene.roots()) Walk(*root, false, list);
    DropShadowsOfUnseen(list);
    stats_.shapes = int(list.shapes.size());
    stats_.sprites = int(list.sprites.size());

    canvases_.Fill(scene, list.camera, screen, list);
    stats_.screenItems = int(list.screen.size());
}

void SceneView::Walk(const engine::GameObject& object, bool faded, DrawList& list) {
    if (!object.activeInHierarchy()) return;
    ++stats_.objects;
    // Transforms, colliders and rectangles are no behaviours: asking first spares the casts.
    for (const auto& c : object.components()) {
        if (!c->isBehaviour()) continue;
        const engine::Component& component = *c;
        if (typeid(component) == typeid(engine::Canvas)) return;  // drawn by the canvas view
        if (auto* a = dynamic_cast<const engine::Animator*>(&component); a && Fades(*a))
            faded = true;
    }
    for (const auto& c : object.components()) {
        if (!c->isBehaviour()) continue;
        const auto& b = static_cast<const engine::Behaviour&>(*c);
        if (!b.enabled()) continue;
        if (auto* mesh = dynamic_cast<const engine::MeshRenderer*>(&b))
            AddMesh(*mesh, options_.fadedAlpha, faded, list);
        else if (auto* sprite = dynamic_cast<const engine::SpriteRenderer*>(&b))
            AddSprite(*sprite, faded, options_.fadedAlpha, list);
        else if (auto* effect = dynamic_cast<const engine::ParticleEffect*>(&b))
            AddParticles(*effect, list, stats_.specks);
    }
    for (engine::Transform* child : object.transform().children())
        Walk(child->gameObject(), faded, list);
}

}  // namespace render

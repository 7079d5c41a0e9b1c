#pragma once
// A small scene built in code for the scene-view tests: an engine at 60 frames a second on a
// 540x960 screen, with helpers for shapes, canvases and the camera.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/screen.hpp"
#include "engine/ui/uirect.hpp"
#include "render/scene_view.hpp"

namespace render_test {

using namespace engine;

inline constexpr glm::ivec2 kScreen{540, 960};

class SceneKit : public ::testing::Test {
  protected:
    SceneKit() {
        Log::SetEcho(false);
        Screen::SetSize(kScreen.x, kScreen.y);
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~SceneKit() override { Screen::Reset(); }

    Scene& scene() { return engine.scene(); }

    MeshRenderer& MakeShape(const std::string& name, MeshShape shape, Vector3 at,
                            Vector3 size = {1, 1, 1}, Transform* parent = nullptr) {
        GameObject& o = scene().Create(name, parent);
        o.transform().set_position(at);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.shape = shape;
        r.size = size;
        return r;
    }
    Camera& MakeCamera(Vector3 at, Vector3 euler, float fov = 40) {
        GameObject& o = scene().Create("Main Camera");
        o.transform().set_position(at);
        o.transform().set_eulerAngles(euler);
        Camera& c = o.AddComponent<Camera>();
        c.isMain = true;
        c.fieldOfView = fov;
        return c;
    }
    Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject& o = scene().Create(name);
        Canvas& c = o.AddComponent<Canvas>();
        c.sortingOrder = sortingOrder;
        return c;
    }
    // A user-interface element of `size` canvas units at `local` under `parent`.
    template <class T>
    T& MakeElement(Transform& parent, const std::string& name, Vector3 local,
                   Vector2 size = {200, 100}) {
        GameObject& o = scene().Create(name, &parent);
        T& element = o.AddComponent<T>();
        o.GetComponent<UIRect>()->size = size;
        o.transform().set_localPosition(local);
        return element;
    }
    const render::DrawList& Draw() {
        view.Fill(scene(), kScreen, list);
        return list;
    }

    Engine engine;
    render::SceneView view;
    render::DrawList list;
};

// Where the unit shape's point `unit` lands in the world through a shape item.
inline glm::vec3 Through(const render::ShapeItem& item, glm::vec3 unit) {
    return glm::vec3(item.world * glm::vec4(unit, 1.0f));
}

}  // namespace render_test

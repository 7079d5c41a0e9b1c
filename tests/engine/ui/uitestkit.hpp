#pragma once
// A small screen built in code for the UI tests: an engine at 60 frames a second, a
// 1080x1920 screen, a canvas, and helpers that place elements by their screen centre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/screen.hpp"
#include "engine/ui/uirect.hpp"
#include "engine/ui/uisystem.hpp"

namespace uitest {

using namespace engine;

class UiScene : public ::testing::Test {
  protected:
    UiScene() {
        Log::SetEcho(false);
        Screen::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~UiScene() override { Screen::Reset(); }

    Scene& scene() { return engine.scene(); }
    UISystem& ui() { return scene().System<UISystem>(); }

    Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject& o = scene().Create(name);
        Canvas& c = o.AddComponent<Canvas>();
        c.sortingOrder = sortingOrder;
        return c;
    }
    // An image of `size` canvas units whose centre is at the screen point `at`.
    Image& MakeImage(Transform& parent, const std::string& name, Vector2 at,
                     Vector2 size = {200, 100}) {
        GameObject& o = scene().Create(name, &parent);
        Image& image = o.AddComponent<Image>();
        o.GetComponent<UIRect>()->size = size;
        o.transform().set_position({at.x, at.y, 0});
        return image;
    }
    Button& MakeButton(Transform& parent, const std::string& name, Vector2 at,
                       Vector2 size = {200, 100}) {
        Image& image = MakeImage(parent, name, at, size);
        return image.gameObject().AddComponent<Button>();
    }
    // A finger going down at `at`, a frame, the finger coming up, a frame.
    void Tap(Vector2 at, int finger = 0) {
        Input::BeginTouch(at, finger);
        engine.Frame();
        Input::EndTouch(finger);
        engine.Frame();
    }

    Engine engine;
};

}  // namespace uitest

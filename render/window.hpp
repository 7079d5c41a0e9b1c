#pragma once
// Window: the cafe's portrait window with a GL 3.3 core context. It works hidden under a
// virtual X server for screenshots and tests, reads back what was drawn, and hands over
// the player's mouse, touch and key input as one InputFrame per frame.
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "render/image.hpp"
#include "render/input_frame.hpp"
#include "render/input_translator.hpp"

struct GLFWwindow;

namespace render {

struct WindowOptions {
    int width = 540;  // screen coordinates
    int height = 960;
    std::string title = "Cafe";
    bool vsync = true;
    bool visible = true;  // false: an offscreen window, still drawable and readable
    bool resizable = true;
    int samples = 0;  // multisampling; 0 for none
};

class Window {
  public:
    // Null, with the reason in `error`, when there is no display or no GL 3.3 context.
    static std::unique_ptr<Window> Open(const WindowOptions& options = {},
                                        std::string* error = nullptr);
    // Connects to the display once for the whole process (Open does it when it has not been
    // done). It changes the process's environment for a moment: call it before starting
    // threads that read the environment. False, with the reason, when there is no display.
    static bool StartWindowSystem(std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes the window system's events and returns this frame's input.
    InputFrame PollInput();
    // Shows what was drawn (waits for the display's refresh with vsync).
    void Present();

    bool ShouldClose() const;
    // Shrunk to the task bar: the desktop's way of hiding the game, as a phone's home button.
    bool Iconified() const;
    void RequestClose();
    void MakeCurrent();
    void SetSize(int width, int height);
    void SetTitle(const std::string& title);
    glm::ivec2 framebufferSize() const;
    glm::ivec2 windowSize() const;

    // The frame drawn so far, before Present: top row first.
    Image ReadPixels() const;
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

  private:
    explicit Window(GLFWwindow* window);
    static Window* From(GLFWwindow* window);
    void Connect();

    GLFWwindow* window_;
    InputTranslator input_;
};

}  // namespace render

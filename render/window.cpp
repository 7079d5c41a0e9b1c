#include "render/window.hpp"

#include <epoxy/gl.h>
// epoxy must come first: it replaces the system GL header that GLFW would include.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace render {
namespace {

// GLFW is set up once, on the first window, and stays until the process ends: closing the
// display connection whenever the last window closed would make a virtual X server reset
// itself, and the next window could then find no display.
std::mutex gMutex;
bool gReady = false;
std::string gLastError;

void OnError(int, const char* description) { gLastError = description ? description : ""; }

// GLFW opens the X input method for typed text, which reads the locale's whole table of compose
// sequences (thousands of lines, read a character at a time: a twentieth of a start). The game
// takes keys, never typed text, so while GLFW starts the table is an empty file, unless the
// player named one of their own.
class NoComposeTable {
  public:
    NoComposeTable() : set_(std::getenv(kName) == nullptr) {
        if (set_) setenv(kName, "/dev/null", 0);
    }
    ~NoComposeTable() {
        if (set_) unsetenv(kName);
    }
    NoComposeTable(const NoComposeTable&) = delete;
    NoComposeTable& operator=(const NoComposeTable&) = delete;

  private:
    static constexpr const char* kName = "XCOMPOSEFILE";
    bool set_;
};

bool Acquire(std::string* error) {
    std::lock_guard lock(gMutex);
    if (gReady) return true;
    glfwSetErrorCallback(OnError);
    bool started = false;
    {
        const NoComposeTable noCompose;
        started = glfwInit() == GLFW_TRUE;
    }
    if (!started) {
        if (error) *error = "no display for a window: " + gLastError;
        return false;
    }
    gReady = true;
    std::atexit(glfwTerminate);
    return true;
}

glm::ivec2 FramebufferOf(GLFWwindow* w) {
    glm::ivec2 s;
    glfwGetFramebufferSize(w, &s.x, &s.y);
    return s;
}

glm::ivec2 WindowSizeOf(GLFWwindow* w) {
    glm::ivec2 s;
    glfwGetWindowSize(w, &s.x, &s.y);
    return s;
}

}  // namespace

bool Window::StartWindowSystem(std::string* error) { return Acquire(error); }

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    if (!Acquire(error)) return nullptr;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, std::max(options.samples, 0));
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // No stencil: nothing draws with one, and a software driver then keeps no stencil bits
    // beside each depth value it writes.
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    GLFWwindow* w = glfwCreateWindow(std::max(options.width, 1), std::max(options.height, 1),
                                     options.title.c_str(), nullptr, nullptr);
    if (!w) {
        if (error) *error = "cannot open a GL 3.3 window: " + gLastError;
        return nullptr;
    }
    glfwMakeContextCurrent(w);
    glfwSwapInterval(options.vsync ? 1 : 0);
    std::unique_ptr<Window> window(new Window(w));
    window->Connect();
    return window;
}

Window::Window(GLFWwindow* window)
    : window_(window), input_(WindowSizeOf(window), FramebufferOf(window)) {}

Window::~Window() { glfwDestroyWindow(window_); }

Window* Window::From(GLFWwindow* w) { return static_cast<Window*>(glfwGetWindowUserPointer(w)); }

void Window::Connect() {
    glfwSetWindowUserPointer(window_, this);
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int) {
        From(w)->input_.MouseButton(button, action);
    });
    glfwSetCursorPosCallback(
        window_, [](GLFWwindow* w, double x, double y) { From(w)->input_.CursorMoved(x, y); });
    glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int entered) {
        From(w)->input_.CursorEntered(entered == GLFW_TRUE);
    });
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int, int action, int) {
        From(w)->input_.Key(key, action);
    });
    glfwSetWindowSizeCallback(window_, [](GLFWwindow* w, int width, int height) {
        From(w)->input_.WindowResized(width, height);
    });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int width, int height) {
        From(w)->input_.FramebufferResized(width, height);
    });
    glfwSetWindowFocusCallback(
        window_, [](GLFWwindow* w, int focused) { From(w)->input_.Focus(focused == GLFW_TRUE); });
    glfwSetWindowCloseCallback(window_, [](GLFWwindow* w) { From(w)->input_.CloseRequested(); });
}

InputFrame Window::PollInput() {
    glfwPollEvents();
    return input_.NextFrame();
}

void Window::Present() { glfwSwapBuffers(window_); }

bool Window::ShouldClose() const { return glfwWindowShouldClose(window_) == GLFW_TRUE; }

bool Window::Iconified() const { return glfwGetWindowAttrib(window_, GLFW_ICONIFIED) == GLFW_TRUE; }

void Window::RequestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

void Window::MakeCurrent() { glfwMakeContextCurrent(window_); }

void Window::SetSize(int width, int height) {
    glfwSetWindowSize(window_, std::max(width, 1), std::max(height, 1));
}

void Window::SetTitle(const std::string& title) { glfwSetWindowTitle(window_, title.c_str()); }

glm::ivec2 Window::framebufferSize() const { return FramebufferOf(window_); }

glm::ivec2 Window::windowSize() const { return WindowSizeOf(window_); }

Image Window::ReadPixels() const {
    glm::ivec2 size = framebufferSize();
    Image image(size.x, size.y);
    if (image.empty()) return image;
    std::vector<std::uint8_t> rows(image.rgba.size());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL gives the bottom row first.
    const std::size_t stride = std::size_t(size.x) * 4;
    for (int y = 0; y < size.y; ++y)
        std::copy_n(&rows[std::size_t(size.y - 1 - y) * stride], stride, &image.rgba[y * stride]);
    // The framebuffer's alpha is whatever blending left; a screenshot is opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

bool Window::SavePng(const std::string& path, std::string* error) const {
    return render::SavePng(ReadPixels(), path, error);
}

}  // namespace render

#pragma once
// GlSuite: the base of the suites that draw into a real (hidden) window and read the pixels
// back. One window with its renderer serves the whole suite; without a display every test is
// skipped with the reason. A suite's SetUp calls GlSuite::SetUp first and returns when the
// test was skipped.
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <string>

#include "render/renderer.hpp"
#include "render/window.hpp"

namespace render::gltest {

inline constexpr glm::ivec2 kSuiteSize{540, 960};

// `Suite` is the deriving suite, so that each suite opens and closes its own window.
template <class Suite>
class GlSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        WindowOptions options;
        options.width = kSuiteSize.x;
        options.height = kSuiteSize.y;
        options.visible = false;
        options.vsync = false;
        window_ = Window::Open(options, &why_).release();
        if (window_) renderer_ = Renderer::Create({}, &why_).release();
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_ || !renderer_) GTEST_SKIP() << why_;
        window_->MakeCurrent();
    }

    static inline Window* window_ = nullptr;
    static inline Renderer* renderer_ = nullptr;
    static inline std::string why_;
};

}  // namespace render::gltest

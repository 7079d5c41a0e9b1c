// Scene systems made while the systems' steps run (a trigger report that shows the first
// canvas, an animator made in a routine) join in from the next step without upsetting the
// step that made them.
#include "engine/core/system.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"

using namespace engine;

namespace {

std::vector<std::string>* steps = nullptr;

template <int N>
struct Late : SceneSystem {
    explicit Late(Scene&) {}
    int order() const override { return N; }
    void PhysicsStep(float) override { steps->push_back("physics " + std::to_string(N)); }
    void FrameStep(float) override { steps->push_back("frame " + std::to_string(N)); }
    void LateStep(float) override { steps->push_back("late " + std::to_string(N)); }
};

// Makes many more systems from inside one kind of step, enough to move the list in memory.
enum class When { Physics, Frame, Late };
template <When W>
struct Maker : SceneSystem {
    explicit Maker(Scene& s) : scene(s) {}
    Scene& scene;
    bool made = false;
    void MakeAll() {
        if (made) return;
        made = true;
        scene.System<Late<1>>();
        scene.System<Late<2>>();
        scene.System<Late<3>>();
        scene.System<Late<4>>();
        scene.System<Late<5>>();
        scene.System<Late<6>>();
        scene.System<Late<7>>();
        scene.System<Late<8>>();
        scene.System<Late<9>>();
    }
    void PhysicsStep(float) override {
        if (W == When::Physics) MakeAll();
    }
    void FrameStep(float) override {
        if (W == When::Frame) MakeAll();
    }
    void LateStep(float) override {
        if (W == When::Late) MakeAll();
    }
};

template <class T>
class SystemsMadeDuringASystemStep : public ::testing::Test {};
using Kinds = ::testing::Types<Maker<When::Physics>, Maker<When::Frame>, Maker<When::Late>>;
TYPED_TEST_SUITE(SystemsMadeDuringASystemStep, Kinds);

TYPED_TEST(SystemsMadeDuringASystemStep, JoinFromTheNextStepInTheirOrder) {
    std::vector<std::string> journal;
    steps = &journal;
    {
        Engine engine;
        engine.SetFixedFrameTime(1.0f / 50.0f);
        // One system after the maker, so that its step is still to come when the list grows.
        engine.scene().template System<TypeParam>();
        engine.scene().template System<Late<10>>();
        engine.Frame();  // the step that makes them, then every later one
        journal.clear();
        engine.Frame();
        std::vector<std::string> expected;
        for (const char* step : {"physics ", "frame ", "late "})
            for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
                expected.push_back(step + std::to_string(n));
        EXPECT_EQ(journal, expected);
    }
    steps = nullptr;
}

}  // namespace

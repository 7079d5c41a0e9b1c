// The cost of a frame's tweens and animators: many items hopping onto stacks and packs flying
// along curved paths, and many character animators with a carrying layer and clip events.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/tween/motion.hpp"

using namespace engine;

namespace {

struct Receiver : Behaviour {
    int calls = 0;
    void AnimationCenter() { ++calls; }
    void StopAnim() { ++calls; }
};
const bool registered = [] {
    RegisterType<Receiver>("BenchReceiver")
        .Base<Behaviour>()
        .Method("AnimationCenter", &Receiver::AnimationCenter)
        .Method("StopAnim", &Receiver::StopAnim);
    return true;
}();

// Half the objects hop (local jumps), half fly along a Catmull-Rom path; each starts again
// when its tween ends, so the count of running tweens stays at `count`.
void BM_TweensPerFrame(benchmark::State& state) {
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    const int count = static_cast<int>(state.range(0));
    std::vector<Transform*> items;
    std::vector<TweenHandle> handles(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) items.push_back(&engine.scene().Create("item").transform());
    auto restart = [&](int i) {
        Transform& t = *items[static_cast<std::size_t>(i)];
        if (i % 2 == 0)
            handles[static_cast<std::size_t>(i)] =
                tween::JumpLocal(t, {0, 0.3f * static_cast<float>(i % 8), 0}, 0.1f, 1, 0.2f);
        else
            handles[static_cast<std::size_t>(i)] = tween::MovePath(
                t, {t.position() + Vector3(1, 2, 0), t.position() + Vector3(2, 0, 0)}, 0.7f,
                {PathType::CatmullRom, 10, false});
    };
    for (int i = 0; i < count; ++i) restart(i);
    for (auto _ : state) {
        engine.Frame();
        for (int i = 0; i < count; ++i)
            if (!handles[static_cast<std::size_t>(i)].active()) restart(i);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweensPerFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

AnimatorState Clip(const char* name, float length, bool loop, int layer = 0) {
    AnimatorState s;
    s.name = name;
    s.length = length;
    s.loop = loop;
    s.layer = layer;
    return s;
}

// Character models: idle/run by "isRunning" flipping every half second, a carrying layer,
// and an action clip with a middle and an end event played now and then.
void BM_AnimatorsPerFrame(benchmark::State& state) {
    Engine engine;
    engine.SetFixedFrameTime(1.0f / 60.0f);
    const int count = static_cast<int>(state.range(0));
    std::vector<Animator*> animators;
    for (int i = 0; i < count; ++i) {
        GameObject& o = engine.scene().Create("model");
        o.AddComponent<Receiver>();
        auto& a = o.AddComponent<Animator>();
        a.layerCount = 2;
        AnimatorState cook = Clip("Cook", 1, false);
        ClipEvent centre, stop;
        centre.time = 0.5f;
        centre.method = "AnimationCenter";
        stop.time = 1;
        stop.method = "StopAnim";
        cook.events = {centre, stop};
        a.states = {Clip("Idle", 2, true), Clip("Run", 0.8f, true), Clip("Hold", 1, true, 1), cook};
        AnimatorTransition run{"Idle", "Run", "isRunning", true, "", 0.1f};
        AnimatorTransition idle{"Run", "Idle", "isRunning", false, "", 0.1f};
        AnimatorTransition back{"Cook", "Idle", "", true, "", 0.1f};
        a.transitions = {run, idle, back};
        a.SetLayerWeight(1, 1);
        animators.push_back(&a);
    }
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        if (frame % 30 == 0)
            for (std::size_t i = 0; i < animators.size(); ++i) {
                Animator& a = *animators[i];
                if (i % 10 == frame % 10)
                    a.Play("Cook");
                else
                    a.SetBool("isRunning", !a.GetBool("isRunning"));
            }
        engine.Frame();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AnimatorsPerFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// Engine: the frame loop, the clocks, the random generator and the loaded scene.
//
// One frame, in this order:
//   input -> pending Start steps -> physics steps from the accumulator (each: systems'
//   physics step with trigger reports, FixedUpdate, routines waiting a physics step) ->
//   Update -> routines resumed after a frame or a wait -> systems' frame steps (agents,
//   tweens, animators) -> LateUpdate -> systems' late steps -> end-of-frame routines ->
//   destruction of what was destroyed -> a pending scene change.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"

namespace engine {

// A scene load asked for to happen without stopping the frame: done once the scene is in.
struct SceneLoadOperation {
    int buildIndex = -1;
    bool isDone = false;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (there is one at a time).
    static Engine& Current();
    static Engine* TryCurrent();

    Clock& clock() { return clock_; }
    Random& random() { return random_; }
    Scene& scene() { return *scene_; }

    // A fixed frame time for repeatable runs (sim, script, tests); nullopt: real time.
    void SetFixedFrameTime(std::optional<float> seconds);
    std::optional<float> fixedFrameTime() const { return fixedFrameTime_; }

    // Runs one frame.
    void Frame();
    void RunFrames(int count);
    // Runs frames until `seconds` more game time has passed (or a scaled clock frozen at
    // time scale 0 would never get there: then until as much unscaled time has passed).
    void RunSeconds(double seconds);

    // Scenes by build index. The loader fills a fresh scene; a load asked for during a
    // frame happens at the end of that frame.
    using SceneLoader = std::function<void(Scene& scene, int buildIndex)>;
    void SetSceneLoader(SceneLoader loader, int sceneCount,
                        std::function<int(const std::string&)> indexOfName = {});
    int sceneCount() const { return sceneCount_; }
    void LoadScene(int buildIndex);
    // The same load, with an operation to watch: the scene comes in at the end of this frame
    // (scene files load in a moment here; the operation keeps callers written for a longer one).
    std::shared_ptr<const SceneLoadOperation> LoadSceneAsync(int buildIndex);
    // Replaces the scene at once (tests, scripts); the new scene's Start steps run at the
    // beginning of the next frame.
    Scene& LoadSceneNow(int buildIndex);
    Scene& NewScene(std::string name = "Scene");
    bool sceneLoadPending() const { return pendingScene_.has_value(); }
    int IndexOfScene(const std::string& name) const;

    // Steps that run at the start of every frame, before anything else (input devices).
    void AddFrameStartHook(std::function<void()> hook);

    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }

  private:
    Clock clock_;
    Random random_;
    std::unique_ptr<Scene> scene_;
    std::optional<float> fixedFrameTime_;
    double accumulator_ = 0;
    double lastReal_ = 0;
    bool realStarted_ = false;
    SceneLoader loader_;
    std::function<int(const std::string&)> indexOfName_;
    int sceneCount_ = 0;
    std::optional<int> pendingScene_;
    std::shared_ptr<SceneLoadOperation> pendingLoad_;
    std::vector<std::function<void()>> frameStartHooks_;
    bool paused_ = false;
};

// Free functions that behaviours use, on the current engine's scene.
GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
void Destroy(GameObject& object, float delay = 0);
void Destroy(Component& component, float delay = 0);

}  // namespace engine

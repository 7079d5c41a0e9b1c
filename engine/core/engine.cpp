/*
 * Runs the game frame by frame: each frame advances the clocks, runs the frame-start hooks, then
 * drives the scene through its pending starts, fixed steps, update, late step and end of frame.
 * Scene changes asked for through LoadScene wait in pendingScene_ until the scene has finished its
 * frame, so the scene being stepped is not replaced under its own steps. The free functions at the
 * end reach the scene through the one current engine or through the object itself.
 */
#include "engine/core/engine.hpp"

#include <chrono>
#include <stdexcept>

#include "engine/core/log.hpp"

namespace engine {

namespace {
Engine* current = nullptr;

double Now() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so differences between two
    // readings are never negative.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine::Engine() {
    if (current) throw std::logic_error("only one engine may exist at a time");
    current = this;
    scene_ = std::make_unique<Scene>("Empty", -1);
}

Engine::~Engine() {
    // The scene goes while `current` is still set, so code run by its teardown can still call
    // Engine::Current().
    scene_.reset();
    current = nullptr;
}

Engine& Engine::Current() {
    if (!current) throw std::logic_error("no engine exists");
    return *current;
}

Engine* Engine::TryCurrent() { return current; }

void Engine::SetFixedFrameTime(std::optional<float> seconds) { fixedFrameTime_ = seconds; }

void Engine::Frame() {
    Clock& c = clock_;
    float dt;
    double realStep;
    if (fixedFrameTime_) {
        dt = *fixedFrameTime_;
        realStep = dt;
    } else {
        double now = Now();
        if (!realStarted_) {
            realStarted_ = true;
            // The first real-time frame has no earlier reading; pretending one lies 1/60 s back
            // gives it a step of about 0.0167 s.
            lastReal_ = now - 1.0 / 60.0;
        }
        realStep = now - lastReal_;
        lastReal_ = now;
        dt = static_cast<float>(realStep);
    }
    c.frameCount++;
    c.unscaledDeltaTime = dt;
    // The cap applies before the scale, and to game time alone. With a maximum of 0.1 and a time
    // scale of 0.5, a frame of 0.3 s adds 0.05 to time but 0.3 to unscaledTime.
    c.deltaTime = std::min(dt, c.maximumDeltaTime) * c.timeScale;
    c.realtime += realStep;
    c.unscaledTime += dt;
    c.time += c.deltaTime;

    for (auto& hook : frameStartHooks_) hook();

    Scene& s = *scene_;
    s.RunPendingStarts();
    // With a fixed step of 0.02, a frame of 0.05 runs two steps and leaves 0.01 here for the next
    // frame.
    accumulator_ += c.deltaTime;
    // A tiny tolerance keeps 1/60 s frames from losing a step to rounding.
    while (c.fixedDeltaTime > 0 && accumulator_ + 1e-9 >= c.fixedDeltaTime) {
        accumulator_ -= c.fixedDeltaTime;
        c.fixedStepCount++;
        c.fixedTime += c.fixedDeltaTime;
        c.inFixedStep = true;
        s.FixedStep(c.fixedDeltaTime);
        c.inFixedStep = false;
    }
    // Starts that became pending during the fixed steps run before the update.
    s.RunPendingStarts();
    s.UpdateStep(c.deltaTime);
    s.LateStep(c.deltaTime);
    s.EndOfFrame();

    if (pendingScene_) {
        int index = *pendingScene_;
        // Cleared before loading, so that a load requested by the loader itself is kept for the
        // end of the next frame.
        pendingScene_.reset();
        std::shared_ptr<SceneLoadOperation> load = std::move(pendingLoad_);
        LoadSceneNow(index);
        if (load && load->buildIndex == index) load->isDone = true;
    }
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

void Engine::RunSeconds(double seconds) {
    const double scaledEnd = clock_.time + seconds - 1e-9;
    const double unscaledEnd = clock_.unscaledTime + seconds - 1e-9;
    while (clock_.time < scaledEnd) {
        // At time scale 0 game time stands still, so unscaled time ends the loop: two seconds at a
        // fixed frame time of 0.5 take four frames.
        if (clock_.timeScale <= 0 && clock_.unscaledTime >= unscaledEnd) break;
        Frame();
    }
}

void Engine::SetSceneLoader(SceneLoader loader, int sceneCount,
                            std::function<int(const std::string&)> indexOfName) {
    loader_ = std::move(loader);
    sceneCount_ = sceneCount;
    indexOfName_ = std::move(indexOfName);
}

int Engine::IndexOfScene(const std::string& name) const {
    return indexOfName_ ? indexOfName_(name) : -1;
}

void Engine::LoadScene(int buildIndex) {
    pendingScene_ = buildIndex;
    pendingLoad_.reset();
}

std::shared_ptr<const SceneLoadOperation> Engine::LoadSceneAsync(int buildIndex) {
    // Must come first, since LoadScene drops the pending operation.
    LoadScene(buildIndex);
    pendingLoad_ = std::make_shared<SceneLoadOperation>();
    pendingLoad_->buildIndex = buildIndex;
    return pendingLoad_;
}

Scene& Engine::NewScene(std::string name) {
    scene_.reset();
    scene_ = std::make_unique<Scene>(std::move(name), -1);
    // Time left over from the old scene must not give the new one an early physics step.
    accumulator_ = 0;
    return *scene_;
}

Scene& Engine::LoadSceneNow(int buildIndex) {
    if (!loader_) throw std::logic_error("no scene loader is installed");
    // Checked before the reset below, so a bad index throws with the current scene still in place.
    if (buildIndex < 0 || buildIndex >= sceneCount_)
        throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
    scene_.reset();
    scene_ = std::make_unique<Scene>("Scene", buildIndex);
    accumulator_ = 0;
    loader_(*scene_, buildIndex);
    return *scene_;
}

void Engine::AddFrameStartHook(std::function<void()> hook) {
    frameStartHooks_.push_back(std::move(hook));
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->ApplicationPause(paused);
}

GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    return Engine::Current().scene().Instantiate(original, position, rotation, parent);
}
GameObject& Instantiate(const GameObject& original, Transform* parent) {
    return Engine::Current().scene().Instantiate(original, parent);
}
// Through the object's own scene: while a scene is being torn down the engine no longer holds
// it, and a behaviour switched off by the teardown may still destroy what it made.
void Destroy(GameObject& object, float delay) {
    if (Scene* own = object.scene()) {
        own->Destroy(object, delay);
        return;
    }
    Engine::Current().scene().Destroy(object, delay);
}
void Destroy(Component& component, float delay) {
    if (Scene* own = component.gameObject().scene()) {
        own->Destroy(component, delay);
        return;
    }
    Engine::Current().scene().Destroy(component, delay);
}

}  // namespace engine

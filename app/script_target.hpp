#pragma once
// What a script line points at in the live scene. A TARGET is an object by its id in the
// scene file ("#id", then "/Child/Grandchild" by names) or the first active component of a
// type ("@Type"); a FIELD is a path from it ("Type.field.sub", "GameObject.active") walked
// with the registry's cursors, so everything the registry knows can be read and set.
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace engine {
class Scene;
class SceneFiles;
}  // namespace engine

namespace cafe::app {

// A line that cannot be carried out; the message says what was wrong.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Target {
    engine::GameObject* object = nullptr;
    engine::Component* component = nullptr;  // set for "@Type"
};
Target ResolveTarget(const engine::Scene& scene, std::string_view text);

// An object or component named as a reference: a target, optionally followed by ":Type"
// for a component of that object ("#oven1:Furnace").
engine::Object* ResolveReference(const engine::Scene& scene, std::string_view text);

// A place a FIELD path leads to: a cursor, or the object itself for a bare "GameObject".
struct Place {
    engine::Cursor cursor;
    engine::GameObject* object = nullptr;
};
Place ResolveField(const Target& target, std::string_view path);

engine::Json ReadPlace(const Place& place);
// Writes through the field's codec; throws ContentError when the value does not fit.
void WritePlace(const Place& place, const engine::Json& value, engine::LoadContext& context);

// The engine's clocks as a read-only target: "@Time" with fields "Time.time",
// "Time.unscaledTime", "Time.frameCount" and the rest of the clock.
bool IsClockTarget(std::string_view text);
engine::Json ReadClock(const engine::Clock& clock, std::string_view path);

// Resolves "#id" references in written values against the live scene.
class LiveContext final : public engine::LoadContext {
  public:
    LiveContext(engine::Scene& scene, const engine::SceneFiles& files, std::string where)
        : scene_(scene), files_(files), where_(std::move(where)) {}
    engine::Object* Resolve(const std::string& reference) override;
    void Defer(std::function<void()> f) override { f(); }
    std::string Where() const override { return where_; }

  private:
    engine::Scene& scene_;
    const engine::SceneFiles& files_;
    std::string where_;
};

}  // namespace cafe::app

/*
 * Finds objects, components and fields of the live scene from script text, and reads or writes
 * them through the registry's codecs. ResolveTarget picks the object or component, ResolveField
 * walks on from it to a Place, and ReadPlace or WritePlace works on that Place. References inside
 * a written value come back through LiveContext into ResolveReference. Targets and Places hold
 * plain pointers into the scene, so they must be used before the objects they point to go away.
 * Text that leads nowhere raises ScriptError, which LiveContext turns into a failure of the load.
 */
#include "app/script_target.hpp"

#include <vector>

#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"

namespace cafe::app {

namespace {

using engine::Component;
using engine::GameObject;
using engine::Registry;
using engine::TypeInfo;

// Empty parts are kept, so "a..b" gives "a", "" and "b", and an empty text gives one empty part.
// The result therefore has at least one element, and callers use front() without a check. The
// parts are views into text.
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(by, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

const TypeInfo& KnownType(std::string_view name) {
    const TypeInfo* t = Registry::Get().Find(name);
    if (!t) throw ScriptError("unknown type '" + std::string(name) + "'");
    return *t;
}

bool IsActive(const Component& c) {
    if (!c.gameObject().activeInHierarchy()) return false;
    // Components that are not behaviours have no enabled flag and count as active with their
    // object. The isBehaviour test also guards the static_cast.
    return !c.isBehaviour() || static_cast<const engine::Behaviour&>(c).enabled();
}

// The order of AllObjects, then of each object's components, decides which one wins when several
// match.
Component* FirstActive(const engine::Scene& scene, const TypeInfo& type) {
    for (GameObject* o : scene.AllObjects())
        for (auto& c : o->components())
            if (type.Matches(*c) && IsActive(*c)) return c.get();
    return nullptr;
}

// Ids of objects inside a template copy hold a '/' themselves ("shelf2/slot1"), so the
// longest leading run of parts that is an id wins; the rest are child names.
GameObject* FindById(const engine::Scene& scene, std::string_view body, std::string_view whole) {
    std::vector<std::string_view> parts = Split(body, '/');
    for (std::size_t n = parts.size(); n > 0; --n) {
        // The parts are views into body, so the distance from its start to the end of part n is
        // the length of the first n parts with their slashes. For "shelf2/slot1/Cup" and n = 2
        // that is 12, which covers "shelf2/slot1".
        std::size_t idLength =
            static_cast<std::size_t>(parts[n - 1].data() + parts[n - 1].size() - body.data());
        GameObject* o = scene.FindByFileId(body.substr(0, idLength));
        if (!o) continue;
        if (n == parts.size()) return o;
        // Skips the slash after the id; in the same example "Cup" is left for the child search.
        std::string_view rest = body.substr(idLength + 1);
        if (rest.empty() || rest.back() == '/')
            throw ScriptError("a path of child names has no empty parts (in " + std::string(whole) +
                              ")");
        GameObject* child = o->Find(rest);
        if (!child)
            throw ScriptError("'#" + std::string(body.substr(0, idLength)) + "' has no child '" +
                              std::string(rest) + "' (in " + std::string(whole) + ")");
        return child;
    }
    // Reached when no leading run is an id. The message names just the first part, though longer
    // runs were tried before it.
    throw ScriptError("no object with the id '" + std::string(parts.front()) +
                      "' in the scene (in " + std::string(whole) + ")" +
                      (scene.buildIndex() < 0 ? "; no scene is loaded yet" : ""));
}

engine::Cursor ComponentCursor(Component& c) {
    // The codec comes from the component itself, not from the type name the script wrote.
    const TypeInfo* t = Registry::Get().TypeOf(c);
    return {&t->componentCodec(), &c};
}

}  // namespace

Target ResolveTarget(const engine::Scene& scene, std::string_view text) {
    // The size test sends a lone "@" or "#" on to the error at the end.
    if (text.size() > 1 && text[0] == '@') {
        const TypeInfo& type = KnownType(text.substr(1));
        Component* c = FirstActive(scene, type);
        if (!c) throw ScriptError("no active " + type.name + " in the scene");
        return {&c->gameObject(), c};
    }
    if (text.size() > 1 && text[0] == '#') return {FindById(scene, text.substr(1), text), nullptr};
    throw ScriptError("a target is #id, #id/Child or @Type, not '" + std::string(text) + "'");
}

engine::Object* ResolveReference(const engine::Scene& scene, std::string_view text) {
    std::string_view typeName;
    // Only "#" targets are split: "#oven1:Furnace" becomes the target "#oven1" and the type
    // "Furnace". text[0] is read after a colon was found, so text is not empty there.
    if (std::size_t colon = text.find(':'); colon != std::string_view::npos && text[0] == '#') {
        typeName = text.substr(colon + 1);
        text = text.substr(0, colon);
    }
    Target t = ResolveTarget(scene, text);
    // Without a type, "@Type" refers to the component it found and "#id" to the object itself.
    if (typeName.empty()) return t.component ? static_cast<engine::Object*>(t.component) : t.object;
    const TypeInfo& type = KnownType(typeName);
    // Unlike "@Type", this search also accepts inactive components.
    for (auto& c : t.object->components())
        if (type.Matches(*c)) return c.get();
    throw ScriptError("'" + std::string(text) + "' has no " + type.name);
}

Place ResolveField(const Target& target, std::string_view path) {
    std::vector<std::string_view> parts = Split(path, '.');
    const std::string whole(path);
    if (parts.front().empty()) throw ScriptError("a field is Type.field, not '" + whole + "'");
    Place place;
    std::size_t next = 1;
    if (parts.front() == "GameObject") {
        // A bare "GameObject" leaves the cursor empty and sets the object. ReadPlace and
        // WritePlace test for this form.
        if (parts.size() == 1) return {{}, target.object};
        place.cursor = engine::detail::GameObjectChild(target.object, parts[1]);
        if (!place.cursor)
            throw ScriptError("an object has no part '" + std::string(parts[1]) + "' (in " + whole +
                              ")");
        // parts[1] was already used by GameObjectChild, so the walk goes on from the third part.
        next = 2;
    } else {
        const TypeInfo& type = KnownType(parts.front());
        // A component chosen by "@Type" is preferred, which matters when its object holds several
        // of that type. Otherwise the first match on the object is taken, active or not.
        Component* c =
            target.component && type.Matches(*target.component) ? target.component : nullptr;
        for (auto it = target.object->components().begin();
             !c && it != target.object->components().end(); ++it)
            if (type.Matches(**it)) c = it->get();
        if (!c) throw ScriptError("'" + target.object->name + "' has no " + type.name);
        place.cursor = ComponentCursor(*c);
    }
    for (std::size_t i = next; i < parts.size(); ++i) {
        // Each step asks the current codec for the named part and moves the cursor there; the last
        // cursor is the field.
        engine::Cursor child = place.cursor.codec->Child(place.cursor.ptr, parts[i]);
        if (!child) {
            std::string reached;
            for (std::size_t k = 0; k < i; ++k) reached += (k ? "." : "") + std::string(parts[k]);
            const engine::FieldCodec& codec = *place.cursor.codec;
            // A reference without a target has nothing to walk into, so the message says so
            // instead of blaming the part's name.
            const bool emptyReference =
                codec.TypeName() == "reference" && !codec.Target(place.cursor.ptr);
            throw ScriptError(reached +
                              (emptyReference ? " is an empty reference, with"
                                              : " (a " + codec.TypeName() + ") has") +
                              " no part '" + std::string(parts[i]) + "'");
        }
        place.cursor = child;
    }
    return place;
}

engine::Json ReadPlace(const Place& place) {
    if (!place.cursor) return engine::detail::RefText(place.object);
    return place.cursor.codec->Save(place.cursor.ptr);
}

void WritePlace(const Place& place, const engine::Json& value, engine::LoadContext& context) {
    // Fail has to throw, since the next line goes through the cursor's codec.
    if (!place.cursor) context.Fail("an object cannot be set whole; set one of its parts");
    place.cursor.codec->Load(place.cursor.ptr, value, context);
}

bool IsClockTarget(std::string_view text) { return text == "@Time"; }

engine::Json ReadClock(const engine::Clock& c, std::string_view path) {
    const std::string_view prefix = "Time.";
    // Without the "Time." prefix the field stays empty, matches no name below and ends in the
    // error that lists the valid ones.
    const std::string_view field =
        path.substr(0, prefix.size()) == prefix ? path.substr(prefix.size()) : "";
    if (field == "time") return c.time;
    if (field == "unscaledTime") return c.unscaledTime;
    if (field == "realtimeSinceStartup") return c.realtime;
    if (field == "fixedTime") return c.fixedTime;
    if (field == "deltaTime") return c.deltaTime;
    if (field == "unscaledDeltaTime") return c.unscaledDeltaTime;
    if (field == "fixedDeltaTime") return c.fixedDeltaTime;
    if (field == "timeScale") return c.timeScale;
    if (field == "maximumDeltaTime") return c.maximumDeltaTime;
    if (field == "frameCount") return c.frameCount;
    if (field == "fixedStepCount") return c.fixedStepCount;
    throw ScriptError(
        "@Time has the fields Time.time, Time.unscaledTime, Time.realtimeSinceStartup, "
        "Time.fixedTime, "
        "Time.deltaTime, Time.unscaledDeltaTime, Time.fixedDeltaTime, Time.timeScale, "
        "Time.maximumDeltaTime, Time.frameCount and Time.fixedStepCount, not '" +
        std::string(path) + "'");
}

engine::Object* LiveContext::Resolve(const std::string& reference) {
    // 9 is the length of "template:"; the rest names the template, which comes from the scene
    // files and not from the live objects.
    if (reference.rfind("template:", 0) == 0) return &files_.Template(scene_, reference.substr(9));
    try {
        return ResolveReference(scene_, reference);
    } catch (const ScriptError& e) {
        // Passing the message to Fail lets a bad reference end the load the same way as a value
        // that does not fit.
        Fail(e.what());
    }
}

}  // namespace cafe::app

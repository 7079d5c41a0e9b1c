/*
 * Turns JSON scene and template files into objects of a Scene. SceneFiles reads the build list,
 * picks a file, checks its nesting before parsing and hands the document to a FileLoader made for
 * that one file. The loader builds the object tree first, noting ids and collecting deferred
 * steps, and runs those steps once the tree stands, so they can reach objects that come later in
 * the file. Templates are kept in a cache per scene, and loading one may start a further loader
 * for a template inside it. Failures travel up as ContentError, with the file and place in the
 * text.
 */
#include "engine/core/scenefile.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/system.hpp"

namespace engine {

namespace {

// The templates a scene has loaded, by name.
class TemplateCache final : public SceneSystem {
  public:
    // Scene::System makes a system with the scene as its one argument, so the constructor takes it
    // although the cache needs nothing from it.
    explicit TemplateCache(Scene&) {}
    // Holds plain pointers: the scene owns the template objects, and as one of its systems the
    // cache belongs to the same scene. A name gets in only after its file has loaded in full.
    std::map<std::string, GameObject*> loaded;
    std::set<std::string> loading;  // to catch a template that contains itself
};

// How deep content may nest. The JSON parser keeps its own stack, but printing, copying
// and loading a value recurse once per level, and so do the loader and the copier per
// object: far below these bounds a hostile file would overflow the stack.
constexpr int kMaxJsonDepth = 512;
constexpr int kMaxObjectDepth = 100;  // objects under objects, counting the scene's roots
// Each template being loaded keeps a loader on the stack, so this bounds the chain of files as
// kMaxObjectDepth bounds the objects.
constexpr std::size_t kMaxTemplateNesting = 32;
constexpr std::size_t kWhereShown = 8;  // places named in full in a message

// Where the text first nests deeper than kMaxJsonDepth, as "line L, column C"; empty when
// it never does. Brackets inside texts do not count.
std::string TooDeepAt(const std::string& text) {
    int depth = 0, line = 1, column = 0;
    bool inText = false, escaped = false;
    for (char c : text) {
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
        }
        if (inText) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // text and brackets after it still do not count.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            // 512 open brackets pass; the 513th is the place reported.
            if (++depth > kMaxJsonDepth)
                return "line " + std::to_string(line) + ", column " + std::to_string(column);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return "";
}

Json ReadJson(const std::filesystem::path& path, const std::string& label) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(label + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = std::move(text).str();
    // Checked on the raw text, before a Json value exists, because a value nested too deep could
    // already overflow the stack when it is copied.
    if (std::string at = TooDeepAt(content); !at.empty())
        throw ContentError(label + ": " + at + ": values nest deeper than " +
                           std::to_string(kMaxJsonDepth) + " levels");
    try {
        return Json::parse(content);
    } catch (const Json::parse_error& e) {
        // parse_error derives from Json::exception, so it has to be caught first; in the other
        // order malformed text would be reported as a value that cannot be read.
        throw ContentError(label + ": not valid JSON: " + e.what());
    } catch (const Json::exception& e) {
        // A value the JSON reader cannot hold, such as a number beyond a double's range.
        throw ContentError(label + ": a value cannot be read: " + e.what());
    }
}

// Levels from the scene's root down to `t` (a root is level 1).
int DepthOf(const Transform* t) {
    // A null `t` gives 0, so the depth of a root's missing parent plus one is the root's own
    // level.
    int depth = 0;
    for (; t; t = t->parent()) ++depth;
    return depth;
}

// Levels of `o` and everything under it (an object alone is 1), walked without recursion.
int HeightOf(const GameObject& o) {
    int height = 0;
    // Pairs of a transform still to visit and its level. The order of visits does not matter, as
    // only the greatest level is kept.
    std::vector<std::pair<const Transform*, int>> open = {{&o.transform(), 1}};
    while (!open.empty()) {
        auto [t, level] = open.back();
        open.pop_back();
        height = std::max(height, level);
        for (const Transform* child : t->children()) open.push_back({child, level + 1});
    }
    return height;
}

// Loads one file's objects into a scene (or, for a template file, into its template store).
class FileLoader final : public LoadContext {
  public:
    // `levelsAbove`: the objects above a template's first copy, which count towards the bound
    // on nesting (the template loads while that copy's loader is still on the stack).
    FileLoader(const SceneFiles& files, Scene& scene, std::string label, bool asTemplate,
               int levelsAbove = 0)
        : files_(files),
          scene_(scene),
          label_(std::move(label)),
          asTemplate_(asTemplate),
          levelsAbove_(levelsAbove) {}

    // The file and the places around the failure; a deep one is shortened in the middle.
    std::string Where() const override {
        std::string w = label_;
        const std::size_t n = where_.size();
        for (std::size_t i = 0; i < n; ++i) {
            // With 20 places and 8 shown, places 0 to 3 are written, then "(12 levels)", and `i`
            // is set to 15 so that the loop's own step goes on at 16 and writes 16 to 19.
            if (n > kWhereShown && i == kWhereShown / 2) {
                w += ": (" + std::to_string(n - kWhereShown) + " levels)";
                i = n - kWhereShown / 2 - 1;
                continue;
            }
            w += ": " + where_[i];
        }
        return w;
    }

    // Stores a copy of the current places with the step, since the scopes that make them up are
    // gone by the time LoadRoots runs it.
    void Defer(std::function<void()> f) override { deferred_.push_back({where_, std::move(f)}); }

    Object* Resolve(const std::string& reference) override {
        // The nine characters of "template:" are cut off and the rest is the name. This loads the
        // template if the scene does not have it yet, and gives its root, not a copy.
        if (reference.rfind("template:", 0) == 0)
            return &files_.Template(scene_, reference.substr(9));
        if (reference.empty() || reference[0] != '#')
            Fail("a reference is \"#id\", \"#id/Child\", \"#id:Type\" or \"template:name\", not '" +
                 reference + "'");
        // The type is cut off first, then the path: "#shop/Door:Button" becomes id "shop", path
        // "Door" and type "Button". Both later parts may be absent.
        std::string body = reference.substr(1);
        std::string typeName;
        if (auto colon = body.find(':'); colon != std::string::npos) {
            typeName = body.substr(colon + 1);
            body = body.substr(0, colon);
        }
        std::string path;
        if (auto slash = body.find('/'); slash != std::string::npos) {
            path = body.substr(slash + 1);
            body = body.substr(0, slash);
        }
        // Only ids enlisted by this loader are found. Parts inside a copied template are not
        // enlisted under their prefixed ids, so they are reached by path from the copy's own id.
        auto it = ids_.find(body);
        if (it == ids_.end()) Fail("reference '" + reference + "' names no object in this file");
        GameObject* o = it->second;
        if (!path.empty()) {
            o = o->Find(path);
            if (!o)
                Fail("reference '" + reference + "': '#" + body + "' has no child '" + path + "'");
        }
        if (typeName.empty()) return o;
        const TypeInfo* t = Registry::Get().Find(typeName);
        if (!t) Fail("reference '" + reference + "': unknown type '" + typeName + "'");
        // With several components of a matching type the first in the object's order is taken.
        for (auto& c : o->components())
            if (t->Matches(*c)) return c.get();
        Fail("reference '" + reference + "': the object has no " + typeName);
    }

    // Reads {"objects": [...]} (a scene) or one object (a template); returns the roots.
    std::vector<GameObject*> LoadRoots(const Json& doc) {
        std::vector<GameObject*> roots;
        if (asTemplate_) {
            if (!doc.is_object()) Fail("a template is one object");
            roots.push_back(&LoadObject(doc, nullptr, "root"));
        } else {
            if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
                Fail("a scene file is {\"objects\": [...]}");
            // Unknown keys are refused, so a misspelt one is not silently dropped. "name" is
            // allowed but not read here: Load names the scene from the build list.
            for (auto& key : doc.items())
                if (key.key() != "objects" && key.key() != "name" && key.key() != "comment")
                    Fail("unknown key '" + key.key() + "' (a scene has \"name\" and \"objects\")");
            std::size_t i = 0;
            for (auto& o : doc["objects"])
                roots.push_back(&LoadObject(o, nullptr, "objects[" + std::to_string(i++) + "]"));
        }
        // Runs only after every object of the file exists and its id is known, so a deferred step
        // may refer to an object further down. The stored places are put back first, so a failure
        // names where the step came from, not the end of the file.
        for (auto& [where, f] : deferred_) {
            where_ = where;
            f();
        }
        where_.clear();
        return roots;
    }

  private:
    struct Scope {
        // Adds one place to the path shown in messages for as long as the scope lives. The
        // destructor takes it off on a throw as well, so the path stays matched to the nesting of
        // calls.
        Scope(std::vector<std::string>& w, std::string s) : w_(w) { w_.push_back(std::move(s)); }
        ~Scope() { w_.pop_back(); }
        std::vector<std::string>& w_;
    };

    // Builds one object and, by recursion, its children. `fallback` is the place in the file, such
    // as "children[2]", and stands in for a missing id in messages.
    GameObject& LoadObject(const Json& j, Transform* parent, const std::string& fallback) {
        if (!j.is_object()) {
            Scope s(where_, "object " + fallback);
            Fail("an object is a JSON object, got " + Excerpt(j));
        }
        // An id that is not a string counts as no id.
        std::string id = j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>() : "";
        Scope scope(where_, "object '" + (id.empty() ? fallback : id) + "'");
        static const std::set<std::string> keys = {
            "id",       "name",  "template",   "base",     "active", "layer",  "position",
            "rotation", "scale", "components", "children", "set",    "comment"};
        for (auto& k : j.items())
            if (!keys.count(k.key())) Fail("unknown key '" + k.key() + "'");

        GameObject* o;
        if (j.contains("base")) {
            o = &LoadBase(j, parent);
        } else if (j.contains("template")) {
            if (!j["template"].is_string()) Fail("\"template\" is a template's name");
            // Level of the object this copy will hang under, or just `levelsAbove_` when there is
            // no parent. It is passed on so that a template loaded for the first time here counts
            // its own nesting from the right level.
            const int above = levelsAbove_ + DepthOf(parent);
            const GameObject& t = TemplateFor(j["template"].get<std::string>(), above);
            // Needed even though a template checks itself while loading: a cached one was measured
            // at the place that first asked for it. Under a parent at level 98 a template of
            // height 2 just fits, and one of height 3 would reach 101.
            if (above + HeightOf(t) > kMaxObjectDepth) {
                Scope s(where_, "field 'template'");
                Fail("a copy of '" + j["template"].get<std::string>() + "' here nests objects " +
                     "deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            }
            o = asTemplate_ ? &CopyIntoTemplate(t, parent) : &scene_.Instantiate(t, parent);
            // Objects of the copy get ids under this instance's id, stable across starts.
            PrefixIds(*o, t, id);
        } else {
            std::string name = j.contains("name") && j["name"].is_string()
                                   ? j["name"].get<std::string>()
                                   : (id.empty() ? "Object" : id);
            // Only the root of a template goes into the template store; its children are ordinary
            // Create calls under that root.
            o = asTemplate_ && !parent ? &scene_.CreateTemplate(name)
                                       : &scene_.Create(name, parent);
            o->fileId = id;
        }
        // LoadBase may have enlisted this very object under the same id already, which is not a
        // duplicate. Another object under that id is.
        if (!id.empty() && !(ids_.count(id) && ids_[id] == o)) {
            if (ids_.count(id)) Fail("the id '" + id + "' is used twice in this file");
            ids_[id] = o;
        }
        if (j.contains("name")) {
            if (!j["name"].is_string()) Fail("\"name\" is a text");
            o->name = j["name"].get<std::string>();
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) Fail("\"active\" is true or false");
            o->SetActive(j["active"].get<bool>());
        }
        if (j.contains("layer")) {
            const std::optional<std::int64_t> layer = WholeNumber(j["layer"], 0, 31);
            // Layers run from 0 to 31; a fraction, a text or a number outside the range is refused
            // rather than rounded or clamped.
            if (!layer) Fail("\"layer\" is a number from 0 to 31, not " + Excerpt(j["layer"]));
            o->set_layer(static_cast<int>(*layer));
        }
        Transform& t = o->transform();
        if (j.contains("position")) t.set_localPosition(Vec3(j["position"], "position"));
        if (j.contains("rotation")) t.set_localEulerAngles(Vec3(j["rotation"], "rotation"));
        if (j.contains("scale")) t.set_localScale(Vec3(j["scale"], "scale"));
        if (j.contains("components")) {
            if (!j["components"].is_array()) Fail("\"components\" is a list");
            for (auto& c : j["components"]) LoadComponent(*o, c);
        }
        // Applied after the components and before the children, so "set" can change components
        // listed here and parts that came with the copy, but its paths cannot name the children
        // listed below.
        if (j.contains("set")) ApplyOverrides(*o, j["set"]);
        if (j.contains("children")) {
            if (!j["children"].is_array()) Fail("\"children\" is a list");
            // Children would sit one level lower, so an object at level 100 may have none, while
            // an empty list is still fine. The test comes before the recursion, which keeps the
            // stack bounded.
            if (!j["children"].empty() && levelsAbove_ + DepthOf(&t) >= kMaxObjectDepth) {
                Scope s(where_, "field 'children'");
                Fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels" +
                     (levelsAbove_ ? " (with the " + std::to_string(levelsAbove_) +
                                         " levels above the copy of this template)"
                                   : std::string()));
            }
            std::size_t i = 0;
            for (auto& c : j["children"])
                LoadObject(c, &t, "children[" + std::to_string(i++) + "]");
        }
        return *o;
    }

    // A variant: the base template's whole tree with the base's own ids, so that the variant
    // reads as the base with a few changes and its `set` and references can name the base's
    // parts by id ("#look") as well as by path.
    GameObject& LoadBase(const Json& j, Transform* parent) {
        // The base's ids are enlisted unprefixed, which only works when the copy is the whole
        // file's root; elsewhere they could clash with the ids of the file around it.
        if (!asTemplate_ || parent)
            Fail(
                "\"base\" is for a template's root; a scene object copies a template with "
                "\"template\"");
        if (j.contains("template")) Fail("a template has a \"base\" or is a \"template\" copy");
        if (!j["base"].is_string()) Fail("\"base\" is a template's name");
        const GameObject& base = files_.Template(scene_, j["base"].get<std::string>());
        GameObject& o = CopyIntoTemplate(base, nullptr);
        // Ids with a slash belong to parts of template copies inside the base and are left out,
        // because Resolve cuts a reference at its first slash and could never look them up.
        std::function<void(GameObject&)> enlist = [&](GameObject& x) {
            if (!x.fileId.empty() && x.fileId.find('/') == std::string::npos) ids_[x.fileId] = &x;
            for (Transform* child : x.transform().children()) enlist(child->gameObject());
        };
        enlist(o);
        if (j.contains("id") && j["id"].is_string()) {
            std::string id = j["id"].get<std::string>();
            // The variant may rename its root. The new id must not be one of the base's parts, and
            // the old one is dropped, so "#" with the old id no longer resolves. LoadObject then
            // enlists the new one.
            if (id != o.fileId) {
                if (ids_.count(id)) Fail("the id '" + id + "' is used twice in this file");
                ids_.erase(o.fileId);
                o.fileId = id;
            }
        }
        return o;
    }

    // A template's own errors name its file; a scene adds the place that asked for it.
    const GameObject& TemplateFor(const std::string& name, int levelsAbove) {
        try {
            return files_.Template(scene_, name, levelsAbove);
        } catch (const ContentError& e) {
            // Inside a template the error passes unchanged, so for a scene using A, which contains
            // a broken B, the message names B's file and the scene's place, without A in between.
            if (asTemplate_) throw;
            Scope s(where_, "field 'template'");
            Fail(e.what());
        }
    }

    Vector3 Vec3(const Json& v, const char* what) {
        Scope s(where_, std::string("field '") + what + "'");
        Vector3 out;
        detail::Vector3Codec().Load(&out, v, *this);
        return out;
    }

    void LoadComponent(GameObject& o, const Json& j) {
        // The type is named by "component" when the component has a field called "type".
        const char* typeKey = j.is_object() && j.contains("component") ? "component" : "type";
        if (!j.is_object() || !j.contains(typeKey) || !j[typeKey].is_string())
            Fail(
                "a component is {\"type\": \"Name\", fields...} (or {\"component\": \"Name\", "
                "...}), got " +
                Excerpt(j));
        std::string typeName = j[typeKey].get<std::string>();
        Scope scope(where_, "component '" + typeName + "'");
        const TypeInfo* t = Registry::Get().Find(typeName);
        if (!t) Fail("unknown type '" + typeName + "'");
        if (!t->factory) Fail("'" + typeName + "' cannot be authored (it is abstract)");
        if (typeName == "Transform") Fail("the transform is given by position, rotation and scale");
        // Attached before its fields are set. In a scene file the batch opened by LoadFile holds
        // back the lifecycle calls, so no behaviour wakes with its fields still at their defaults.
        Component& c = o.Attach(t->Create());
        SetFields(c, *t, j, typeKey);
    }

    void SetFields(Component& c, const TypeInfo& t, const Json& j, const char* typeKey = nullptr) {
        for (auto& [key, value] : j.items()) {
            // `typeKey` is null for overrides, so there "type" and "component" are looked up as
            // fields like any other key.
            if ((typeKey && key == typeKey) || key == "comment") continue;
            Scope scope(where_, "field '" + key + "'");
            const FieldInfo* f = t.FindField(key);
            if (!f) Fail("no field '" + key + "' on " + t.name);
            if (f->property) {
                if (!f->property->set) Fail("'" + key + "' cannot be set");
                // A property's setter is not given the load context and cannot say where it
                // failed, so its error is raised again through Fail with the current places. A
                // codec gets the context itself.
                try {
                    f->property->set(&c, value);
                } catch (const ContentError& e) {
                    Fail(e.what());
                }
            } else {
                f->codec->Load(f->access(&c), value, *this);
            }
        }
    }

    // "set": {"Child/Path:Type": {"field": value}} changes fields of a template's copy.
    void ApplyOverrides(GameObject& o, const Json& j) {
        if (!j.is_object()) Fail("\"set\" is {\"Child/Path:Type\": {fields}}");
        for (auto& [key, fields] : j.items()) {
            Scope scope(where_, "set '" + key + "'");
            // "Lamp/Bulb:Light" means the Light on the child Lamp/Bulb. A key without a colon is a
            // type on the object itself, so "Lamp" alone is never taken for a child.
            std::string path = key, typeName = key;
            auto colon = key.find(':');
            if (colon == std::string::npos) {
                path.clear();
            } else {
                path = key.substr(0, colon);
                typeName = key.substr(colon + 1);
            }
            GameObject* target = path.empty() ? &o : o.Find(path);
            if (!target) Fail("the object has no child '" + path + "'");
            // "GameObject" stands for the object's own parts instead of a component.
            if (typeName == "GameObject") {
                for (auto& [k, v] : fields.items()) {
                    Cursor cur = detail::GameObjectChild(target, k);
                    if (!cur) Fail("no part '" + k + "' on an object");
                    cur.codec->Load(cur.ptr, v, *this);
                }
                continue;
            }
            const TypeInfo* t = Registry::Get().Find(typeName);
            if (!t) Fail("unknown type '" + typeName + "'");
            Component* c = nullptr;
            for (auto& comp : target->components())
                if (t->Matches(*comp)) {
                    c = comp.get();
                    break;
                }
            if (!c) Fail("the object has no " + typeName);
            if (!fields.is_object()) Fail("expected {fields}");
            SetFields(*c, *t, fields);
        }
    }

    // Works in two passes: copy the whole tree while noting which copy belongs to which original,
    // then redirect the references. Redirecting during the copy would miss those pointing to parts
    // not yet copied.
    GameObject& CopyIntoTemplate(const GameObject& t, Transform* parent) {
        // A template inside a template: copied as template objects, never woken.
        GameObject& copy = parent ? scene_.Create(t.name, parent) : scene_.CreateTemplate(t.name);
        std::unordered_map<const Object*, Object*> map;
        CopyTemplateTree(t, copy, map);
        // A pointer to something outside the copied tree, such as another template, is kept as it
        // is.
        RemapFn remap = [&map](Object* x) -> Object* {
            auto it = map.find(x);
            return it == map.end() ? x : it->second;
        };
        // The map also holds the game objects themselves; the cast gives null for those, as only
        // components have fields to redirect.
        for (auto& [from, to] : map)
            if (auto* c = dynamic_cast<Component*>(to))
                if (const TypeInfo* type = Registry::Get().TypeOf(*c))
                    for (const FieldInfo* f : type->AllFields())
                        if (f->access) f->codec->Remap(f->access(c), remap);
        return copy;
    }

    void CopyTemplateTree(const GameObject& from, GameObject& to,
                          std::unordered_map<const Object*, Object*>& map) {
        map[&from] = &to;
        map[&from.transform()] = &to.transform();
        to.set_layer(from.layer());
        to.fileId = from.fileId;
        to.SetActive(from.activeSelf());
        to.transform().set_localPosition(from.transform().localPosition());
        to.transform().set_localRotation(from.transform().localRotation());
        to.transform().set_localScale(from.transform().localScale());
        // Starts at 1 because component 0 is the transform, which the new object already has and
        // which was copied above. A component whose type is unknown or has no clone is left out.
        for (std::size_t i = 1; i < from.components().size(); ++i) {
            const Component& c = *from.components()[i];
            const TypeInfo* type = Registry::Get().TypeOf(c);
            if (!type || !type->clone) continue;
            map[&c] = &to.Attach(type->clone(c));
        }
        // The new child is created under `to` before the recursion fills it. Children are made in
        // the original's order, which PrefixIds relies on to pair them by index.
        for (Transform* child : from.transform().children())
            CopyTemplateTree(child->gameObject(),
                             scene_.Create(child->gameObject().name, &to.transform()), map);
    }

    // Has to run before the instance's own children are added, while both trees still have the
    // same shape.
    static void PrefixIds(GameObject& copy, const GameObject& original, const std::string& id) {
        copy.fileId = id;
        std::function<void(GameObject&, const GameObject&)> walk = [&](GameObject& to,
                                                                       const GameObject& from) {
            const auto& a = to.transform().children();
            const auto& b = from.transform().children();
            for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
                GameObject& c = a[i]->gameObject();
                const GameObject& f = b[i]->gameObject();
                // In an instance "t1" the part "seat" becomes "t1/seat", and "lamp/bulb" from a
                // nested copy becomes "t1/lamp/bulb". Without an instance id the parts keep the
                // template's ids, and a part without an id stays without.
                c.fileId = f.fileId.empty() || id.empty() ? f.fileId : id + "/" + f.fileId;
                walk(c, f);
            }
        };
        walk(copy, original);
    }

    const SceneFiles& files_;
    Scene& scene_;
    std::string label_;
    bool asTemplate_;
    int levelsAbove_;
    std::map<std::string, GameObject*> ids_;
    std::vector<std::string> where_;
    std::vector<std::pair<std::vector<std::string>, std::function<void()>>> deferred_;
};

}  // namespace

// Reads only the list of names; a scene's position in it is its build index. Throws ContentError
// when the list is missing or malformed, while the scene files themselves are not opened until
// Load.
SceneFiles::SceneFiles(std::filesystem::path contentDir) : dir_(std::move(contentDir)) {
    auto build = dir_ / "scenes" / "build.json";
    std::string label = "scenes/build.json";
    Json doc = ReadJson(build, label);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw ContentError(label + ": expected {\"scenes\": [names by build index]}");
    for (auto& s : doc["scenes"]) {
        if (!s.is_string()) throw ContentError(label + ": a scene is named by its file's name");
        scenes_.push_back(s.get<std::string>());
    }
}

// Gives a reference to a shared empty string when the index is out of range, so the result can be
// held without a check for null.
const std::string& SceneFiles::sceneName(int buildIndex) const {
    static const std::string none;
    if (buildIndex < 0 || buildIndex >= sceneCount()) return none;
    return scenes_[static_cast<std::size_t>(buildIndex)];
}

// The first match wins if a name is listed twice; -1 means it is not in the list.
int SceneFiles::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i] == name) return static_cast<int>(i);
    return -1;
}

void SceneFiles::Load(Scene& scene, int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCount())
        throw ContentError("scenes/build.json: no scene with build index " +
                           std::to_string(buildIndex));
    scene.set_name(sceneName(buildIndex));
    LoadFile(scene, dir_ / "scenes" / (sceneName(buildIndex) + ".json"));
}

void SceneFiles::LoadFile(Scene& scene, const std::filesystem::path& file) const {
    std::string label = std::filesystem::relative(file, dir_).generic_string();
    // A file outside the content folder would have a label starting with "..", so its path is
    // shown as it was given.
    if (label.empty() || label.rfind("..", 0) == 0) label = file.generic_string();
    // Read before the batch opens, so a file that cannot be read or parsed leaves the scene
    // untouched.
    Json doc = ReadJson(file, label);
    scene.BeginBatch();
    try {
        FileLoader loader(*this, scene, label, false);
        loader.LoadRoots(doc);
    } catch (...) {
        // Every BeginBatch needs its EndBatch, or the scene would go on holding back lifecycle
        // calls. The one for success stands outside the try, so a throw from it does not end the
        // batch twice.
        scene.EndBatch();
        throw;
    }
    scene.EndBatch();
}

GameObject& SceneFiles::Template(Scene& scene, const std::string& name, int levelsAbove) const {
    auto& cache = scene.System<TemplateCache>();
    // `levelsAbove` plays no part for a cached template, which is why LoadObject measures the
    // height again for each copy.
    if (auto it = cache.loaded.find(name); it != cache.loaded.end()) return *it->second;
    std::string label = "templates/" + name + ".json";
    // The name becomes part of a path below templates/, so it may not be empty, start with a slash
    // or hold ".." or a backslash. A slash inside is allowed: "food/cake" reads
    // templates/food/cake.json.
    bool safeName = !name.empty() && name.find("..") == std::string::npos &&
                    name.find('\\') == std::string::npos && name[0] != '/';
    if (!safeName) throw ContentError(label + ": not a template name");
    // Catches loops of any length: A containing B containing A asks for A while it is still in
    // `loading`. A "template:A" reference resolved during A's own load ends here too.
    if (cache.loading.count(name)) throw ContentError(label + ": the template contains itself");
    if (cache.loading.size() >= kMaxTemplateNesting)
        throw ContentError(label + ": templates nest inside each other deeper than " +
                           std::to_string(kMaxTemplateNesting) + " levels");
    cache.loading.insert(name);
    try {
        Json doc = ReadJson(dir_ / "templates" / (name + ".json"), label);
        FileLoader loader(*this, scene, label, true, levelsAbove);
        // LoadRoots gives exactly one root for a template, and has run its deferred steps by then,
        // so what goes into the cache is complete.
        GameObject* root = loader.LoadRoots(doc).front();
        cache.loading.erase(name);
        cache.loaded[name] = root;
        return *root;
    } catch (...) {
        // Without this, the next request for a template that failed would claim that it contains
        // itself instead of giving the real error.
        cache.loading.erase(name);
        throw;
    }
}

// The callbacks hold `this`, so this object must stay alive and in place for as long as the engine
// may call them. The scene count is passed once, as it stands now.
void SceneFiles::Install(Engine& engine) const {
    engine.SetSceneLoader([this](Scene& s, int index) { Load(s, index); }, sceneCount(),
                          [this](const std::string& n) { return IndexOf(n); });
}

std::filesystem::path SceneFiles::DefaultContentDir() {
    // The environment variable wins and is not checked for existence; set but empty counts as not
    // set.
    if (const char* env = std::getenv("CAFE_CONTENT"); env && *env) return env;
#ifdef CAFE_SOURCE_DIR
    // The source tree is used only if it holds a build list; otherwise "content" is taken relative
    // to the working directory.
    std::filesystem::path src = std::filesystem::path(CAFE_SOURCE_DIR) / "content";
    if (std::filesystem::exists(src / "scenes" / "build.json")) return src;
#endif
    return "content";
}

}  // namespace engine

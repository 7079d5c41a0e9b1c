/*
 * Runs commands of a scene's GameConfig and writes the fields they changed back into the scene
 * file's JSON. TuneSceneFile loads the scene, takes a snapshot of the registered fields, and
 * compares it with new ones after the config's values are set and after each command. SceneDoc
 * then puts each changed value at the place in the file that declares it. The new text goes to a
 * temporary file, is loaded again and must give the same field values as the live scene before it
 * replaces the output. RunTuneCommand prints the changes, or the ContentError that stopped the
 * work.
 */
#include "app/tune.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "app/session.hpp"
#include "engine/core/content_layout.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/service_settings.hpp"
#include "engine/store/memory_store.hpp"
#include "game/stations/game_config.hpp"

namespace cafe::app {

namespace fs = std::filesystem;
using engine::Component;
using engine::ContentError;
using engine::GameObject;
using engine::Json;
using engine::Registry;
using engine::TypeInfo;

namespace {

// The scene file as written: keys in their order, so that the layout keeps them there.
using Doc = nlohmann::ordered_json;

// The fields GameConfig holds that name the scene's own objects: authored in the scene.
const char* const kTargetLists[] = {"blankTables", "furnaces", "warehouses"};

// ---- every field of a loaded scene ---------------------------------------------------------

struct FieldValue {
    // The pointers belong to the scene, so a snapshot may be used only while the scene's objects
    // live; the value is a copy.
    GameObject* object;
    Component* component;
    const TypeInfo* type;
    const engine::FieldInfo* field;
    Json value;
};
using Snapshot = std::vector<FieldValue>;

// The order is object, component, field, so two snapshots of one scene line up index by index as
// long as no object or component comes or goes between them. Fields with neither direct access nor
// a getter are left out, as are components of unregistered types.
Snapshot Take(engine::Scene& scene) {
    Snapshot out;
    for (GameObject* o : scene.AllObjects())
        for (const auto& owned : o->components()) {
            Component* c = owned.get();
            const TypeInfo* type = Registry::Get().TypeOf(*c);
            if (!type) continue;
            for (const engine::FieldInfo* f : type->AllFields()) {
                if (f->access)
                    out.push_back({o, c, type, f, f->codec->Save(f->access(c))});
                else if (f->property && f->property->get)
                    out.push_back({o, c, type, f, f->property->get(c)});
            }
        }
    return out;
}

std::string Describe(const GameObject& o) {
    if (!o.fileId.empty()) return o.fileId;
    std::string path = o.name;
    for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
        path.insert(0, t->gameObject().name + "/");
    return path;
}

std::string Describe(const FieldValue& v) {
    return fmt::format("{} {}.{}", Describe(*v.object), v.type->name, v.field->name);
}

// ---- CONFIG ----------------------------------------------------------------------------------

struct Config {
    std::vector<std::string> commands;
    Json values = Json::object();
};

std::string ReadText(const fs::path& file, const std::string& label) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(label + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

Config ReadConfig(const fs::path& file) {
    const std::string label = file.generic_string();
    Json doc;
    try {
        doc = Json::parse(ReadText(file, label));
    } catch (const Json::exception& e) {
        throw ContentError(label + ": not valid JSON: " + e.what());
    }
    if (!doc.is_object())
        throw ContentError(label + ": expected {\"commands\": [...], \"values\": {...}}");
    Config config;
    for (auto& [key, value] : doc.items()) {
        if (key == "comment") continue;
        if (key == "values") {
            if (!value.is_object())
                throw ContentError(label + ": \"values\" is {\"field\": value, ...}");
            config.values = value;
        } else if (key == "commands") {
            if (!value.is_array()) throw ContentError(label + ": \"commands\" is a list of names");
            for (const Json& name : value) {
                const auto& known = GameConfig::CommandNames();
                // The type is tested first, because get<std::string> throws a JSON exception on
                // anything but a string.
                if (!name.is_string() ||
                    std::find(known.begin(), known.end(), name.get<std::string>()) == known.end())
                    throw ContentError(
                        fmt::format("{}: commands: {} is no command of GameConfig "
                                    "(the commands are {})",
                                    label, engine::Excerpt(name), Joined(known)));
                // The order is kept and so are repeats: commands run as listed, and one listed
                // twice runs twice.
                config.commands.push_back(name.get<std::string>());
            }
        } else {
            throw ContentError(fmt::format(
                "{}: unknown key '{}' (CONFIG has \"commands\", \"values\" and \"comment\")", label,
                key));
        }
    }
    if (config.commands.empty())
        throw ContentError(label + ": \"commands\" names no command to run");
    return config;
}

// Reads CONFIG's values onto the scene's GameConfig through the registry, as the scene file's
// own fields are read: an unknown field or a value of the wrong type names the field.
class ValueContext final : public engine::LoadContext {
  public:
    explicit ValueContext(std::string label) : label_(std::move(label)) {}
    engine::Object* Resolve(const std::string& reference) override {
        Fail("cannot name the scene's objects (" + reference + "); they are set in the scene");
    }
    void Defer(std::function<void()> f) override { f(); }
    std::string Where() const override { return label_ + ": values: field '" + field + "'"; }
    std::string field;

  private:
    std::string label_;
};

// Accepts only fields that some command copies, gathered in names; a GameConfig field outside them
// is refused like an unknown one. Values go straight into the live object, so the next snapshot
// shows them as changes.
void LoadValues(GameConfig& target, const Config& config, const std::string& label) {
    const TypeInfo* type = Registry::Get().TypeOf(target);
    std::vector<std::string> names;
    for (const std::string& command : GameConfig::CommandNames())
        for (const std::string& n : GameConfig::FieldsOf(command)) names.push_back(n);
    ValueContext ctx(label);
    for (auto& [key, value] : config.values.items()) {
        ctx.field = key;
        if (std::find(std::begin(kTargetLists), std::end(kTargetLists), key) !=
            std::end(kTargetLists))
            ctx.Fail("names the scene's own objects; set it on the GameConfig in the scene");
        const engine::FieldInfo* f = type->FindField(key);
        if (!f || !f->access || std::find(names.begin(), names.end(), key) == names.end())
            ctx.Fail("no such field on GameConfig (the fields are " + Joined(names) + ")");
        f->codec->Load(f->access(&target), value, ctx);
    }
}

// ---- writing a changed value where the file gives it ----------------------------------------

class SceneDoc {
  public:
    // Index has to run before the loop, which takes only objects whose id it found in the file.
    // When several live objects carry one id, the first stands for the file's entry and the others
    // count as copies.
    SceneDoc(Doc doc, engine::Scene& scene, std::string label)
        : doc_(std::move(doc)), label_(std::move(label)) {
        if (doc_.is_object() && doc_.contains("objects"))
            Index(doc_["objects"], Doc::json_pointer("/objects"));
        for (GameObject* o : scene.AllObjects())
            if (!o->fileId.empty() && paths_.count(o->fileId) && !objects_.count(o->fileId))
                objects_[o->fileId] = o;
    }

    void Write(const FieldValue& v) {
        // The nearest object the file declares, and the names down from it to the target.
        std::vector<std::string> names;
        const GameObject* declared = nullptr;
        for (const GameObject* x = v.object; x;) {
            auto it = objects_.find(x->fileId);
            // An object that only shares an id with the file's entry is not the declared one, and
            // the walk goes on to its parent.
            if (!x->fileId.empty() && it != objects_.end() && it->second == x) {
                declared = x;
                break;
            }
            // Inserting at the front turns the upward walk into a downward path: Cup under Tray
            // under the declared object gives Tray, Cup and later "Tray/Cup".
            names.insert(names.begin(), x->name);
            const engine::Transform* parent = x->transform().parent();
            x = parent ? &parent->gameObject() : nullptr;
        }
        if (!declared) Fail(v, "the object is not in the file (made at run time)");
        Doc& node = doc_[paths_.at(declared->fileId)];
        const Json& value = v.value;
        // Only the declared object itself can have the component in its own list. Everything else
        // is reached through the `set` of a template copy, so an entry without a template cannot
        // take the value.
        if (names.empty() && WriteDeclared(node, *declared, v, value)) return;
        if (!node.contains("template"))
            Fail(v, "the file declares no such component on '" + declared->fileId + "'");
        std::string path;
        for (const std::string& n : names) path += (path.empty() ? "" : "/") + n;
        WriteSet(node, *declared, path, v, value);
    }

    const Doc& doc() const { return doc_; }

  private:
    // The second child of the first object is kept as "/objects/0/children/1". An id met twice
    // keeps its first place, since emplace does not replace.
    void Index(Doc& list, const Doc::json_pointer& at) {
        if (!list.is_array()) return;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Doc& node = list[i];
            const Doc::json_pointer here = at / i;
            if (!node.is_object()) continue;
            if (node.contains("id") && node["id"].is_string())
                paths_.emplace(node["id"].get<std::string>(), here);
            if (node.contains("children")) Index(node["children"], here / "children");
        }
    }

    [[noreturn]] void Fail(const FieldValue& v, const std::string& why) const {
        throw ContentError(fmt::format("{}: cannot write {}: {}", label_, Describe(v), why));
    }

    static std::string TypeKey(const Doc& component) {
        const char* key = component.contains("component") ? "component" : "type";
        return component.contains(key) && component[key].is_string()
                   ? component[key].get<std::string>()
                   : std::string();
    }

    // A component the object's own entry lists: after its template's, in the order written.
    bool WriteDeclared(Doc& node, const GameObject& o, const FieldValue& v, const Json& value) {
        if (!node.contains("components") || !node["components"].is_array()) return false;
        Doc& list = node["components"];
        const auto& comps = o.components();
        if (list.size() >= comps.size()) return false;
        // The file's list is matched with the tail of the live components: with 5 live and 2
        // listed, first is 3, and live components 3 and 4 are entries 0 and 1.
        const std::size_t first = comps.size() - list.size();
        for (std::size_t i = first; i < comps.size(); ++i) {
            if (comps[i].get() != v.component) continue;
            Doc& entry = list[i - first];
            const TypeInfo* written = Registry::Get().Find(TypeKey(entry));
            // The place in the list is only a deduction from the counts, so the type written there
            // must match too before the value goes in.
            if (!written || !written->Matches(*v.component)) return false;
            entry[v.field->name] = Doc::parse(value.dump());
            return true;
        }
        return false;
    }

    // A part of a template copy: through the copy's `set`, in the entry that already names
    // the component when there is one (the last such, which the loader applies last).
    void WriteSet(Doc& node, const GameObject& copy, const std::string& path, const FieldValue& v,
                  const Json& value) {
        // Tells whether a `set` key leads to the changed component. "Tray/Cup:FoodManager" means
        // the child at Tray/Cup, a key without a colon the copy itself. Only the first component
        // of a matching type counts, so a second one of that type cannot be named and gives false.
        auto names = [&](const std::string& key) {
            const auto colon = key.find(':');
            const std::string p = colon == std::string::npos ? "" : key.substr(0, colon);
            const std::string t = colon == std::string::npos ? key : key.substr(colon + 1);
            const GameObject* target = p.empty() ? &copy : copy.Find(p);
            const TypeInfo* type = Registry::Get().Find(t);
            if (!target || !type) return false;
            for (const auto& c : target->components())
                if (type->Matches(*c)) return c.get() == v.component;
            return false;
        };
        std::string key;
        // The largest key in string order is taken, not the last in the file: if the keys "b" and
        // "a" both led to the component, "b" would be used wherever it stands.
        if (node.contains("set") && node["set"].is_object())
            for (auto& [k, fields] : node["set"].items())
                if (fields.is_object() && names(k) && k > key) key = k;
        if (key.empty()) {
            key = (path.empty() ? "" : path + ":") + v.type->name;
            // The key is built from names, so it may lead elsewhere: to a sibling of the same name
            // or an earlier component of the same type. Then the write is refused, and no other
            // object is changed.
            if (!names(key))
                Fail(v, "no `set` entry of '" + copy.fileId + "' can name it (\"" + key + "\")");
        }
        node["set"][key][v.field->name] = Doc::parse(value.dump());
    }

    Doc doc_;
    std::string label_;
    // Paths and not references are kept: adding a key may move the nodes inside doc_, while the
    // lists keep their order, so a path still leads to the same entry.
    std::map<std::string, Doc::json_pointer> paths_;
    std::map<std::string, const GameObject*> objects_;
};

// ---- the run ---------------------------------------------------------------------------------

std::vector<TuneChange> Changed(const Snapshot& before, const Snapshot& after,
                                const std::string& command, std::vector<FieldValue>* changed) {
    std::vector<TuneChange> out;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i].value == after[i].value) continue;
        out.push_back({command, Describe(after[i]), before[i].value, after[i].value});
        // A value read through a function only (a worker's current speed, read off its agent)
        // follows the field it is read from, which is written in its place.
        const engine::FieldInfo& f = *after[i].field;
        if (changed && (f.access || (f.property && f.property->set))) changed->push_back(after[i]);
    }
    return out;
}

engine::Scene& LoadScene(Session& session, const fs::path& file) {
    engine::Scene& scene = session.engine().NewScene(file.stem().string());
    session.scenes().LoadFile(scene, file);
    return scene;
}

bool WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because a failed write may show only when the buffer is flushed.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

TuneResult TuneSceneFile(const fs::path& configFile, const fs::path& sceneFile,
                         const fs::path& outFile) {
    const Config config = ReadConfig(configFile);
    const std::string configLabel = configFile.generic_string();
    const std::string sceneLabel = sceneFile.generic_string();
    const std::string sceneText = ReadText(sceneFile, sceneLabel);

    engine::ServiceSettings services;
    services.analyticsFile.clear();
    Session session(std::make_unique<engine::MemoryStore>(), services, 1);
    engine::Scene& scene = LoadScene(session, sceneFile);
    const std::vector<GameConfig*> configs = scene.FindObjectsOfType<GameConfig>(true);
    if (configs.empty()) throw ContentError(sceneLabel + ": the scene has no GameConfig to run");
    if (configs.size() > 1)
        throw ContentError(sceneLabel + ": the scene has " + std::to_string(configs.size()) +
                           " GameConfig objects; tuning needs one");
    GameConfig& gameConfig = *configs.front();

    TuneResult result;
    std::vector<FieldValue> changed;
    // Taken before LoadValues, so that the config's values appear in the report under "values" and
    // reach the file like the commands' changes.
    Snapshot last = Take(scene);
    LoadValues(gameConfig, config, configLabel);
    Snapshot now = Take(scene);
    for (TuneChange& c : Changed(last, now, "values", &changed))
        result.changes.push_back(std::move(c));
    for (const std::string& command : config.commands) {
        // Asked right before its command, after the earlier ones have run. A problem here ends the
        // whole tuning with the file untouched, since nothing is written until every command is
        // done.
        if (std::string problem = gameConfig.Problem(command); !problem.empty())
            throw ContentError(fmt::format("{}: {}: {}", sceneLabel, command, problem));
        Registry::Call(gameConfig, command);
        // The state after one command is the state before the next, so each change is credited to
        // the command that made it.
        last = std::move(now);
        now = Take(scene);
        std::vector<TuneChange> made = Changed(last, now, command, &changed);
        if (made.empty())
            result.notes.push_back(command +
                                   " changed nothing (its targets hold these values, "
                                   "or the scene has none)");
        for (TuneChange& c : made) result.changes.push_back(std::move(c));
    }
    for (auto& [key, value] : config.values.items()) {
        bool copied = false;
        for (const std::string& command : config.commands) {
            const std::vector<std::string> fields = GameConfig::FieldsOf(command);
            copied = copied || std::find(fields.begin(), fields.end(), key) != fields.end();
        }
        if (!copied)
            result.notes.push_back(
                fmt::format("'{}' is kept on the GameConfig, but no command given copies it", key));
    }

    // The file with the changed values, laid out as `cafe fmt` lays it out.
    Doc doc;
    try {
        doc = Doc::parse(sceneText);
    } catch (const Doc::exception& e) {
        throw ContentError(sceneLabel + ": not valid JSON: " + e.what());
    }
    SceneDoc written(std::move(doc), scene, sceneLabel);
    // Written in the order the changes were made: a field that went from 2 to 3 and then to 4 is
    // written twice and ends as 4.
    for (const FieldValue& v : changed) written.Write(v);
    // With nothing to write the text stays byte for byte as read, and is not laid out anew.
    const std::string text =
        changed.empty() ? sceneText : engine::LayOutContent(written.doc().dump(), sceneLabel);

    // Loaded again before it replaces anything: it must load into what the commands made.
    fs::path trial = outFile;
    // The name is extended in place, "a.json" to "a.json.tune-tmp", so the temporary file lies in
    // the output's own directory and the rename stays within it.
    trial += ".tune-tmp";
    if (!WriteFile(trial, text)) {
        std::error_code ec;
        fs::remove(trial, ec);
        throw ContentError(outFile.generic_string() + ": cannot be written");
    }
    try {
        engine::Scene& again = LoadScene(session, trial);
        const Snapshot check = Take(again);
        if (check.size() != now.size())
            throw ContentError(sceneLabel + ": the tuned file loads other objects than the scene");
        // All fields in the snapshots are compared, the unchanged and read-only ones too, so a
        // side effect of a written value elsewhere in the scene is caught as well.
        for (std::size_t i = 0; i < check.size(); ++i)
            if (check[i].value != now[i].value)
                throw ContentError(fmt::format(
                    "{}: cannot write {}: the tuned file loads it as {}, not {} (a value elsewhere "
                    "in the file wins)",
                    sceneLabel, Describe(now[i]), engine::Excerpt(check[i].value),
                    engine::Excerpt(now[i].value)));
    } catch (...) {
        // The temporary file goes whatever the error was, and the error_code form of remove keeps
        // a failed removal from hiding it.
        std::error_code ec;
        fs::remove(trial, ec);
        throw;
    }
    std::error_code ec;
    // Replaces an existing output in one step, so a failure before this line leaves the old file
    // whole.
    fs::rename(trial, outFile, ec);
    if (ec) {
        fs::remove(trial, ec);
        throw ContentError(outFile.generic_string() + ": cannot be written");
    }
    return result;
}

int RunTuneCommand(const TuneOptions& options) {
    const fs::path out = options.out.empty() ? fs::path(options.scene) : fs::path(options.out);
    // The scene's own console lines (its objects wake while it loads) are no part of the answer.
    engine::Log::SetEcho(false);
    try {
        const TuneResult result = TuneSceneFile(options.config, options.scene, out);
        std::string command;
        for (const TuneChange& c : result.changes) {
            // The changes are grouped by command, so a heading is printed when the name changes; a
            // command run twice in a row has one heading.
            if (c.command != command) {
                command = c.command;
                fmt::print("{}:\n", command);
            }
            fmt::print("  {}: {} -> {}\n", c.where, c.before.dump(), c.after.dump());
        }
        for (const std::string& note : result.notes) fmt::print("note: {}\n", note);
        // A field changed by two commands counts twice here.
        fmt::print("tuned {}: {} value{} changed\n", out.generic_string(), result.changes.size(),
                   result.changes.size() == 1 ? "" : "s");
        return 0;
    } catch (const ContentError& e) {
        fmt::print(stderr, "cafe tune: {}\n", e.what());
        return 1;
    }
}

}  // namespace cafe::app

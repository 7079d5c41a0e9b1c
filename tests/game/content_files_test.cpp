// The game's content files as a whole: every scene and every template loads the same objects
// and values whether the ingredient and pasta templates are written out or built from their
// bases, and whether or not `cafe fmt` has laid the files out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/content_layout.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "tests/support/scratch_folder.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const fs::path kSource = CAFE_SOURCE_DIR;

Json Triple(float x, float y, float z) { return Json::array({x, y, z}); }

// An object as the loader left it: name, id, layer, active flag, pose, every authored field of
// every component (references by the id or name of what they point at), and its children.
Json Dump(const GameObject& o) {
    const Transform& t = o.transform();
    const Quaternion q = t.localRotation();
    Json j = {{"name", o.name},
              {"id", o.fileId},
              {"layer", o.layer()},
              {"active", o.activeSelf()},
              {"position", Triple(t.localPosition().x, t.localPosition().y, t.localPosition().z)},
              {"rotation", Json::array({q.x, q.y, q.z, q.w})},
              {"scale", Triple(t.localScale().x, t.localScale().y, t.localScale().z)}};
    Json components = Json::array();
    for (std::size_t i = 1; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        const TypeInfo* type = Registry::Get().TypeOf(c);
        Json fields = {{"type", type ? type->name : "?"}};
        if (type)
            for (const FieldInfo* f : type->AllFields()) {
                if (f->access)
                    fields[f->name] = f->codec->Save(f->access(&c));
                else if (f->property && f->property->get)
                    fields[f->name] = f->property->get(&c);
            }
        components.push_back(fields);
    }
    j["components"] = components;
    Json children = Json::array();
    for (Transform* child : t.children()) children.push_back(Dump(child->gameObject()));
    j["children"] = children;
    return j;
}

std::vector<std::string> Stems(const fs::path& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Every scene of the build list, loaded and woken with an empty store, and the templates named.
Json LoadEverything(const fs::path& content, const std::vector<std::string>& templates) {
    Json all;
    SceneFiles files(content);
    for (int i = 0; i < files.sceneCount(); ++i) {
        MemoryStore store;
        Prefs::Use(&store);
        Services::Reset();
        {
            Engine engine;
            Scene& scene = engine.NewScene(files.sceneName(i));
            files.LoadFile(scene, content / "scenes" / (files.sceneName(i) + ".json"));
            Json roots = Json::array();
            for (GameObject* r : scene.roots()) roots.push_back(Dump(*r));
            all["scenes"][files.sceneName(i)] = roots;
        }
        Prefs::Use(nullptr);
    }
    Engine engine;
    for (const std::string& name : templates)
        all["templates"][name] = Dump(files.Template(engine.scene(), name));
    return all;
}

void ExpectSame(const Json& before, const Json& after, const std::string& what) {
    EXPECT_TRUE(before == after) << what << ":\n" << Json::diff(before, after).dump(2);
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ContentFilesTest, VariantsLoadAsTheTemplatesWrittenOut) {
    cafe_test::ScratchFolder scratch("cafe-variants");
    const fs::path flat = scratch / "content";
    fs::copy(kSource / "content", flat, fs::copy_options::recursive);
    const fs::path written = kSource / "tests/game/content/flat_templates";
    for (const std::string& name : Stems(written))
        fs::copy_file(written / (name + ".json"), flat / "templates" / (name + ".json"),
                      fs::copy_options::overwrite_existing);

    // Each restructured file is a variant now, and the cafe uses them.
    for (const std::string& name : Stems(written))
        EXPECT_NE(Read(kSource / "content/templates" / (name + ".json")).find("\"base\""),
                  std::string::npos)
            << name;

    const std::vector<std::string> templates = Stems(flat / "templates");
    ExpectSame(LoadEverything(flat, templates), LoadEverything(kSource / "content", templates),
               "written out, then from their bases");
}

TEST(ContentFilesTest, LayingOutChangesNothingThatLoads) {
    cafe_test::ScratchFolder scratch("cafe-layout");
    const fs::path content = scratch / "content";
    fs::copy(kSource / "content", content, fs::copy_options::recursive);
    const std::vector<std::string> templates = Stems(content / "templates");
    const Json before = LoadEverything(content, templates);

    int files = 0;
    for (auto& e : fs::recursive_directory_iterator(content)) {
        if (e.path().extension() != ".json") continue;
        const std::string once = LayOutContent(Read(e.path()), e.path().string());
        EXPECT_EQ(LayOutContent(once, e.path().string()), once) << e.path() << ": not stable";
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << once;
        ++files;
    }
    ASSERT_GT(files, 40);
    ExpectSame(before, LoadEverything(content, templates), "before and after laying out");
}

}  // namespace

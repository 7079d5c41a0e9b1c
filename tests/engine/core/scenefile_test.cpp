// Scene files, templates and their copies: what loads, what a copy points at, what a broken
// file says.
#include "engine/core/scenefile.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"

using namespace engine;

namespace {

// A folder of scenes and templates is loaded into an engine through SceneFiles, and the Probe
// components that come out are compared with what the content says. Much of the work is about
// references: inside a template copy, a variant or a copy made at run time they must point at that
// copy's own parts and not at the original's. Probe counts its Awake calls, which shows what woke
// and what stayed asleep. The later tests check the errors of broken scenes and walk through
// fields by name as a script does.
enum class Kind { Ingredient, Blank, Meal };

// A record held by value inside Probe. Its reference has to be resolved just like one that sits
// directly in a component.
struct Info {
    int amount = 0;
    Ref<GameObject> owner;
};

// `target` points at a component, `things` and `item` at objects. `awakes` and `bumps` are not
// registered as fields, so content cannot set them and they count real calls only.
struct Probe : Behaviour {
    int count = 0;
    float speed = 0;
    std::string label;
    Kind kind = Kind::Ingredient;
    Ref<Probe> target;
    std::vector<Ref<GameObject>> things;
    Vector3 where{0, 0, 0};
    Color tint;
    Info info;
    Ref<GameObject> item;
    int awakes = 0;
    int bumps = 0;
    void Awake() override { ++awakes; }
    void Bump() { ++bumps; }
    void Add(int n) { count += n; }
};

// This runs before the tests start. The enumeration and the record are registered ahead of Probe,
// whose fields use them. The names given for Kind are also the ones listed in the error for an
// unknown value.
const bool registered = [] {
    RegisterEnum<Kind>(
        "Kind", {{"Ingredient", Kind::Ingredient}, {"Blank", Kind::Blank}, {"Meal", Kind::Meal}});
    RegisterRecord<Info>("Info").Field("amount", &Info::amount).Field("owner", &Info::owner);
    RegisterType<Probe>("Probe")
        .Base<Behaviour>()
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("kind", &Probe::kind)
        .Field("target", &Probe::target)
        .Field("things", &Probe::things)
        .Field("where", &Probe::where)
        .Field("tint", &Probe::tint)
        .Field("info", &Probe::info)
        .Field("item", &Probe::item)
        .Method("Bump", &Probe::Bump)
        .Method("Add", &Probe::Add);
    return true;
}();

class SceneFileTest : public ::testing::Test {
  protected:
    // The content is read from the source tree, so the tests do not depend on the folder they are
    // run from. Install must come before LoadSceneNow, which finds scenes by the index that
    // `files` gives them.
    SceneFileTest() : files(std::string(CAFE_SOURCE_DIR) + "/tests/engine/core/content") {
        files.Install(engine);
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    // Turns a ContentError into its text and gives "" when the scene loaded. IndexOf stands inside
    // the try, so an error of that type from the lookup would be returned as well.
    std::string LoadError(const std::string& scene) {
        try {
            engine.LoadSceneNow(files.IndexOf(scene));
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }
    Engine engine;
    SceneFiles files;
};

TEST_F(SceneFileTest, LoadsFieldsOfEveryKind) {
    Scene& s = engine.LoadSceneNow(0);
    GameObject* hub = s.FindByFileId("hub");
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->layer(), 3);
    auto* p = hub->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->label, "hub");
    EXPECT_EQ(p->kind, Kind::Blank);
    EXPECT_EQ(p->where, Vector3(1, 2, 3));
    // The green part is a step on a scale of 255, stored as a fraction: 128 / 255 is about 0.502.
    EXPECT_FLOAT_EQ(p->tint.g, 128.0f / 255.0f);
    EXPECT_EQ(p->info.amount, 3);
    EXPECT_EQ(p->info.owner.get(), hub);
    GameObject* shelf = s.FindByFileId("shelf");
    ASSERT_NE(shelf, nullptr);
    // The reference has the type Ref<Probe>, so it ends at the component on the shelf and not at
    // the shelf itself.
    EXPECT_EQ(p->target.get(), shelf->GetComponent<Probe>());
    ASSERT_EQ(p->things.size(), 2u);
    // An element of a list can point at an object inside a template copy, here a child of the
    // shelf.
    EXPECT_EQ(p->things[1].get(), shelf->Find("Slot"));
    EXPECT_EQ(p->awakes, 1);
}

TEST_F(SceneFileTest, TemplateCopyPointsIntoItselfAndTakesOverrides) {
    Scene& s = engine.LoadSceneNow(0);
    GameObject* shelf = s.FindByFileId("shelf");
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->name, "Crate");
    EXPECT_EQ(shelf->transform().position(), Vector3(5, 0, 0));
    auto* root = shelf->GetComponent<Probe>();
    // Find returns the slot although it is switched off, as the check of activeSelf shows.
    GameObject* slot = shelf->Find("Slot");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(root->count, 14);
    EXPECT_FALSE(slot->activeSelf());
    // Root and slot point at each other, so neither can be resolved by making the objects in a
    // lucky order: both must exist first.
    EXPECT_EQ(root->target.get(), slot->GetComponent<Probe>());
    EXPECT_EQ(slot->GetComponent<Probe>()->target.get(), root);
    // Inner objects get ids under the instance's id, the same at every start.
    EXPECT_EQ(slot->fileId, "shelf/slot");
    // A template reference points at a template object, which never wakes.
    ASSERT_TRUE(root->item);
    EXPECT_TRUE(root->item->isTemplate());
    EXPECT_EQ(root->item->GetComponent<Probe>()->awakes, 0);
}

TEST_F(SceneFileTest, VariantIsItsBaseWithTheBasesIdsAndItsOwnChanges) {
    Scene& s = engine.LoadSceneNow(files.IndexOf("variants"));
    // Asks for the template itself and not a copy placed in the scene, so ids and values can be
    // checked before an instance changes them.
    const GameObject& tall = files.Template(s, "crate_tall");
    EXPECT_EQ(tall.name, "TallCrate");
    EXPECT_EQ(tall.fileId, "root");
    // Two components of one type on the same object: the order tells them apart, so the base's
    // must stay first for the checks by index.
    const auto probes = tall.GetComponents<Probe>();
    ASSERT_EQ(probes.size(), 2u);  // the base's, then the one the variant adds
    GameObject* slot = tall.Find("Slot");
    GameObject* lid = tall.Find("Lid");
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(slot->fileId, "slot");  // the base's own id, not "root/slot"
    EXPECT_EQ(slot->transform().localPosition(), Vector3(0, 1, 0));
    EXPECT_FALSE(slot->activeSelf());
    auto* slotProbe = slot->GetComponent<Probe>();
    EXPECT_EQ(probes[0]->count, 3);
    EXPECT_EQ(probes[0]->target.get(), slotProbe);  // the variant's own slot, not the base's
    EXPECT_EQ(slotProbe->target.get(), probes[0]);
    EXPECT_EQ(slotProbe->label, "tall slot");
    EXPECT_EQ(probes[1]->label, "extra");
    EXPECT_EQ(probes[1]->target.get(), slotProbe);  // "#slot" names the base's part
    EXPECT_EQ(lid->GetComponent<Probe>()->target.get(), probes[0]);

    // The base itself is left as it was.
    const GameObject& crate = files.Template(s, "crate");
    // The variant has 3 where its base keeps 1, and likewise for the slot's state and label.
    // Changes written into shared base data would show here.
    EXPECT_EQ(crate.GetComponent<Probe>()->count, 1);
    EXPECT_TRUE(crate.Find("Slot")->activeSelf());
    EXPECT_EQ(crate.Find("Slot")->GetComponent<Probe>()->label, "slot");

    // A variant of a variant, whose root takes a new id.
    const GameObject& taller = files.Template(s, "crate_taller");
    // Name and count come down from the middle variant; only the id of the root and the slot's
    // label are its own.
    EXPECT_EQ(taller.name, "TallCrate");
    EXPECT_EQ(taller.fileId, "top");
    EXPECT_EQ(taller.GetComponent<Probe>()->count, 3);
    EXPECT_EQ(taller.Find("Slot")->GetComponent<Probe>()->label, "taller slot");

    // Copies in the scene: ids under the instance's, as for any template.
    GameObject* placed = s.FindByFileId("tall");
    ASSERT_NE(placed, nullptr);
    // The slot is "slot" in the template and "tall/slot" in this instance, so several copies in a
    // scene keep their ids apart.
    EXPECT_EQ(placed->Find("Slot")->fileId, "tall/slot");
    EXPECT_EQ(placed->Find("Lid")->fileId, "tall/lid");
    EXPECT_EQ(placed->GetComponent<Probe>()->target.get(),
              placed->Find("Slot")->GetComponent<Probe>());
}

TEST_F(SceneFileTest, InstantiatedCopyRemapsInnerReferencesAndWakes) {
    Scene& s = engine.LoadSceneNow(0);
    auto* root = s.FindByFileId("shelf")->GetComponent<Probe>();
    GameObject& copy = s.Instantiate(*root->item, {1, 2, 3}, Identity());
    auto* probe = copy.GetComponent<Probe>();
    EXPECT_EQ(probe->label, "item");
    // The template never woke, but its copy does, and just once, before Instantiate returns.
    EXPECT_EQ(probe->awakes, 1);
    EXPECT_EQ(copy.transform().position(), Vector3(1, 2, 3));

    // The source this time is a live object in the scene and not a template. References between
    // its parts must move to the new parts here too.
    GameObject& crate = s.Instantiate(*s.FindByFileId("shelf"), {0, 0, 9}, Identity());
    auto* copyRoot = crate.GetComponent<Probe>();
    GameObject* copySlot = crate.Find("Slot");
    EXPECT_EQ(copyRoot->target.get(), copySlot->GetComponent<Probe>());
    EXPECT_EQ(copySlot->GetComponent<Probe>()->target.get(), copyRoot);
    EXPECT_FALSE(copySlot->activeSelf());  // copied as it was
    EXPECT_TRUE(crate.fileId.empty());     // copies made at run time have no stable id
}

TEST_F(SceneFileTest, InactiveObjectsWakeOnlyWhenActivated) {
    Scene& s = engine.LoadSceneNow(0);
    GameObject* hidden = s.FindByFileId("hidden");
    auto* p = hidden->GetComponent<Probe>();
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(p->awakes, 0);
    hidden->SetActive(true);
    // Activating the object is enough for Awake, although the component itself was loaded
    // disabled.
    EXPECT_EQ(p->awakes, 1);
}

TEST_F(SceneFileTest, MethodsAreCalledByName) {
    Scene& s = engine.LoadSceneNow(0);
    auto* p = s.FindByFileId("hub")->GetComponent<Probe>();
    EXPECT_TRUE(Registry::Call(*p, "Add", 5));
    // 7 from the scene plus 5 makes 12, so the argument reached the method. An unknown name only
    // gives false, without an exception.
    EXPECT_EQ(p->count, 12);
    EXPECT_FALSE(Registry::Call(*p, "Subtract", 5));
    p->Invoke("Bump", 0.1f);
    // The call is due at 0.1 s: not yet at 0.05 s, done by 0.15 s.
    engine.RunSeconds(0.05);
    EXPECT_EQ(p->bumps, 0);
    engine.RunSeconds(0.1);
    EXPECT_EQ(p->bumps, 1);
}

TEST_F(SceneFileTest, BrokenFilesNameTheFileTheObjectAndTheField) {
    struct Case {
        std::string scene;
        std::vector<std::string> mentions;
    };
    // The error names the file at fault, which need not be the scene that was loaded: the loop,
    // the double base and the missing crate are reported under templates/. For a wrong enumeration
    // value the permitted names are listed as well.
    const Case cases[] = {
        {"unknown_type", {"scenes/unknown_type.json", "object 'a'", "unknown type 'NoSuchThing'"}},
        {"unknown_field", {"scenes/unknown_field.json", "object 'b'", "field 'cuont'", "no field"}},
        {"wrong_type",
         {"scenes/wrong_type.json", "object 'c'", "field 'count'", "whole number", "\"many\""}},
        {"dangling", {"scenes/dangling.json", "object 'd'", "field 'target'", "#nobody"}},
        {"bad_enum",
         {"scenes/bad_enum.json", "object 'e'", "field 'kind'", "Soup", "Ingredient, Blank, Meal"}},
        {"self_template", {"templates/loop.json", "contains itself"}},
        {"base_in_scene", {"scenes/base_in_scene.json", "object 'g'", "template's root"}},
        {"base_and_copy", {"templates/base_and_copy.json", "\"base\" or is a \"template\""}},
        {"base_loop", {"templates/base_loop.json", "contains itself"}},
        {"base_twice", {"templates/base_twice.json", "object 'slot'", "used twice"}},
        {"base_unknown", {"templates/no_such_crate.json", "cannot be read"}},
    };
    for (const Case& c : cases) {
        std::string error = LoadError(c.scene);
        // This stops the whole test at the first scene that loads, while a missing mention is
        // noted and the remaining words and scenes are still checked.
        ASSERT_FALSE(error.empty()) << c.scene << " loaded without error";
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << error;
    }
}

TEST_F(SceneFileTest, ScriptPathsWalkFieldsReferencesAndLists) {
    Scene& s = engine.LoadSceneNow(0);
    auto* p = s.FindByFileId("hub")->GetComponent<Probe>();
    const TypeInfo& t = *Registry::Get().TypeOf(*p);
    auto walk = [&](const std::vector<std::string>& parts) {
        // A cursor pairs a codec with the address it works on. It starts at the whole component,
        // and each part of the path replaces it with the cursor of a child.
        Cursor c{&t.componentCodec(), p};
        for (auto& part : parts) {
            // An empty cursor has no codec to ask, so the walk must stop here before the next
            // Child.
            if (!c) return Json("missing");
            c = c.codec->Child(c.ptr, part);
        }
        return c ? c.codec->Save(c.ptr) : Json("missing");
    };
    EXPECT_EQ(walk({"count"}), 7);
    EXPECT_EQ(walk({"where", "y"}), 2.0);
    // A list answers to "count" with its size and to a number with that element, counted from 0.
    EXPECT_EQ(walk({"things", "count"}), 2);
    EXPECT_EQ(walk({"things", "1", "name"}), "Slot");
    // A reference is followed without a step of its own: "target" is the shelf's Probe, with 14,
    // and a second "target" leads on to the slot.
    EXPECT_EQ(walk({"target", "count"}), 14);
    EXPECT_EQ(walk({"target", "target", "label"}), "slot");
    EXPECT_EQ(walk({"kind"}), "Blank");
    EXPECT_EQ(walk({"nothing"}), "missing");
    // Properties are read and written through their functions.
    Transform& tr = p->transform();
    // From an object the first step is the name of a component, and the following steps go down to
    // a single number of its position.
    Cursor pos = detail::GameObjectChild(&p->gameObject(), "Transform");
    pos = pos.codec->Child(pos.ptr, "position");
    pos = pos.codec->Child(pos.ptr, "x");
    struct Ctx final : LoadContext {
        Object* Resolve(const std::string&) override { return nullptr; }
        void Defer(std::function<void()> f) override { f(); }
        std::string Where() const override { return "test"; }
    } ctx;
    // Writing x alone must end in the transform's own position, so the result is read back through
    // the Transform and not through the cursor.
    pos.codec->Load(pos.ptr, 4.5, ctx);
    EXPECT_FLOAT_EQ(tr.position().x, 4.5f);
}

}  // namespace

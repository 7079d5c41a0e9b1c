// Content written to break the loader: nesting deep enough to overflow a recursive reader,
// numbers a field cannot hold, values too large to print. Each gives an error that names the
// file, the object and the field, and a short one; nothing is narrowed or half-written.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"
#include "tests/support/scratch_folder.hpp"

using namespace engine;

namespace {

// Each test writes scene and template text into a scratch folder, loads it through SceneFiles into
// a new scene, and then checks either the text of the error or the values that reached a Gauge.
// LoadError turns a ContentError into a string and ExpectRefused checks that string; Loaded takes
// the opposite road and hands back the component of a scene that had to load. Gauge has one field
// for each kind of number under test, so the same too-large values can be tried on an int, a
// float, a vector, a colour, a mask and an enumeration. The last test goes round the files and
// drives the field codecs and named methods directly.
enum class Dial { Low, High };

// The starting values differ from what the tests load, so a field that was skipped by the loader
// shows up as a wrong number.
struct Gauge : Behaviour {
    int count = 0;
    float speed = 0;
    double span = 0;
    Vector3 where{0, 0, 0};
    Color tint;
    LayerMask mask;
    Dial dial = Dial::Low;
    void Add(int n) { count += n; }
    void Scale(float f) { speed *= f; }
};

// Initialising this constant runs the registration before main starts the tests. Content names the
// component as "Gauge" and its fields by the strings given here, so a field left out of the list
// could not be set from a scene.
const bool registered = [] {
    RegisterEnum<Dial>("Dial", {{"Low", Dial::Low}, {"High", Dial::High}});
    RegisterType<Gauge>("Gauge")
        .Base<Behaviour>()
        .Field("count", &Gauge::count)
        .Field("speed", &Gauge::speed)
        .Field("span", &Gauge::span)
        .Field("where", &Gauge::where)
        .Field("tint", &Gauge::tint)
        .Field("mask", &Gauge::mask)
        .Field("dial", &Gauge::dial)
        .Method("Add", &Gauge::Add)
        .Method("Scale", &Gauge::Scale);
    return true;
}();

// `levels` objects each holding the next in "children", ids o1, o2, ...; the innermost
// object gets `innermost` as its last keys.
std::string Nested(int levels, const std::string& innermost = "") {
    // Nested(2) gives {"id": "o1", "children": [{"id": "o2"}]}: each object but the last leaves a
    // list open.
    std::string text;
    for (int i = 1; i <= levels; ++i) {
        text += "{\"id\": \"o" + std::to_string(i) + "\"";
        text += i < levels ? ", \"children\": [" : innermost;
    }
    // This closes the innermost object; the loop after it closes the list and the object of each
    // of the other levels - 1. The counts must match, or the loader would refuse the text for its
    // syntax and never reach the depth check.
    text += "}";
    for (int i = 1; i < levels; ++i) text += "]}";
    return text;
}

// `fields` follows a comma, so it must hold at least one "key": value pair to stay valid JSON.
std::string OneGauge(const std::string& fields) {
    return "{\"objects\": [{\"id\": \"g\", \"components\": [{\"type\": \"Gauge\", " + fields +
           "}]}]}";
}

class HostileContent : public ::testing::Test {
  protected:
    HostileContent() {
        // An ofstream creates no folders, so both must exist before the first Write.
        std::filesystem::create_directories(folder / "scenes");
        std::filesystem::create_directories(folder / "templates");
        Write("scenes/build.json", "{\"scenes\": [\"case\"]}");
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // loader that opens the file next sees the whole text. A second Write to the same name
        // replaces the first.
        std::ofstream(folder / name) << text;
    }
    // Loads scenes/case.json holding `text`; the error's text, or "" when it loaded.
    std::string LoadError(const std::string& text) {
        Write("scenes/case.json", text);
        try {
            // The loader is made anew for each call, after the case's files are written. Only
            // ContentError becomes text; another kind of exception leaves the function and fails
            // the test, so a case passes only when the loader refused it by its own error.
            SceneFiles files(folder.path());
            files.LoadFile(engine.NewScene(), folder / "scenes/case.json");
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }
    // The gauge of a one-object scene that must load (a throw fails the test).
    Gauge& Loaded(const std::string& fields) {
        // The result lives in the engine's current scene. A further call loads into a new scene,
        // so finish with one gauge before asking for the next.
        const std::string error = LoadError(OneGauge(fields));
        if (!error.empty()) throw std::runtime_error(error);
        return *engine.scene().FindByFileId("g")->GetComponent<Gauge>();
    }

    cafe_test::ScratchFolder folder{"cafe-hostile"};
    Engine engine;
};

// `text` is a whole scene file. Every string in `mentions` must occur somewhere in the error, in
// no fixed order.
struct Refusal {
    const char* what;
    std::string text;
    std::vector<std::string> mentions;
};

// A failed ASSERT returns from this helper only, so the caller's loop still runs the remaining
// cases. The trace puts the case's label beside each failure.
void ExpectRefused(const Refusal& c, const std::string& error) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(error.empty()) << "loaded without error";
    for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
    // The bound is the same for an input of thirty characters and one of a million, so an error
    // that quotes its input whole fails here. The failure message is cut as well.
    EXPECT_LT(error.size(), 600u) << "an error names a short excerpt: " << error.substr(0, 600);
}

TEST_F(HostileContent, DeepNestingIsRefusedWithThePlaceNamed) {
    // 60 levels are allowed on their own. Put in the place of o50, which has 49 levels above it,
    // the tree reaches 49 + 60 = 109, past the limit of 100.
    Write("templates/tall.json", Nested(60));
    // chain0 is a copy of chain1, which is a copy of chain2, ... down to chain40.
    for (int i = 0; i < 40; ++i)
        Write("templates/chain" + std::to_string(i) + ".json",
              "{\"template\": \"chain" + std::to_string(i + 1) + "\"}");
    // The chain has a proper end, so it is refused for its length and not for a missing file.
    // chain0 is the first template entered and chain31 the 32nd, which makes chain32 the one the
    // error names.
    Write("templates/chain40.json", "{\"name\": \"Bottom\"}");
    // step1 is 60 levels down to a copy of step2, which is 60 levels down to step3, ...
    for (int i = 1; i <= 20; ++i)
        Write("templates/step" + std::to_string(i) + ".json",
              Nested(60, ", \"template\": \"step" + std::to_string(i + 1) + "\""));
    // As with the chain, the last step exists. Step2 takes the place of step1's o60, with 59
    // levels above; its o41 is then at level 59 + 41 = 100, and the children of that object are
    // one too many.
    Write("templates/step21.json", "{\"name\": \"Bottom\"}");
    // Two limits are at work. Reading the text stops at 512 nested brackets, before there are
    // objects to name, so those errors give a line and column or just the file. Objects stop at
    // 100 levels. Each object level costs two brackets, its own and its list's, so 150 levels need
    // 301 with the outer two: few enough to be read, and then refused with the object named.
    const Refusal cases[] = {
        {"children 150 levels deep",
         "{\"objects\": [" + Nested(150) + "]}",
         {"scenes/case.json", "object 'o100'", "field 'children'", "deeper than 100 levels"}},
        {"children 20,000 levels deep (once a stack overflow)",
         "{\"objects\": [" + Nested(20000) + "]}",
         {"scenes/case.json", "line 1, column ", "deeper than 512 levels"}},
        {"a 100,000-deep list in a field",
         OneGauge("\"count\": " + std::string(100000, '[') + std::string(100000, ']')),
         {"scenes/case.json", "deeper than 512 levels"}},
        {"a copy of a tall template under deep children",
         "{\"objects\": [" + Nested(50, ", \"template\": \"tall\"") + "]}",
         {"scenes/case.json", "object 'o50'", "field 'template'", "templates/tall.json",
          "deeper than 100 levels", "with the 49 levels above"}},
        {"templates each deep, copied inside each other (once 1,200 levels on the stack)",
         "{\"objects\": [{\"id\": \"top\", \"template\": \"step1\"}]}",
         {"scenes/case.json: object 'top': field 'template': templates/step2.json", "object 'o41'",
          "field 'children'", "deeper than 100 levels", "with the 59 levels above"}},
        {"templates copied inside templates 40 deep",
         "{\"objects\": [{\"id\": \"top\", \"template\": \"chain0\"}]}",
         {"scenes/case.json: object 'top': field 'template': templates/chain32.json",
          "templates nest inside each other deeper than 32"}},
    };
    for (const Refusal& c : cases) ExpectRefused(c, LoadError(c.text));

    // As deep as allowed still loads; brackets inside a text are no nesting.
    const std::string brackets = std::string(600, '[') + std::string(600, '{');
    // The hundred objects need about 200 brackets. The 1,200 in the name would pass 512 if
    // brackets within a text were counted, so this load proves both that 100 is included and that
    // texts are skipped.
    ASSERT_EQ(LoadError("{\"objects\": [" + Nested(100, ", \"name\": \"" + brackets + "\"") + "]}"),
              "");
    EXPECT_EQ(engine.scene().FindByFileId("o100")->name, brackets);
    ASSERT_NE(engine.scene().FindByFileId("o100"), nullptr);
    // Addresses are compared, so the innermost object must hang under the very object o99 of this
    // scene.
    EXPECT_EQ(engine.scene().FindByFileId("o100")->transform().parent(),
              &engine.scene().FindByFileId("o99")->transform());
}

TEST_F(HostileContent, ValuesInErrorsAreShortExcerpts) {
    // Starting with the 0 lets each later number bring its own comma. The list comes to nearly
    // 700,000 characters.
    std::string manyNumbers = "[0";
    for (int i = 1; i < 100000; ++i) manyNumbers += ", " + std::to_string(i);
    manyNumbers += "]";
    // The nested values here are 400 deep, under the reader's 512, so they are parsed and reach
    // the field or component check. The error has to print part of such a value, and the excerpt
    // must be cut in depth as well as in length.
    const Refusal cases[] = {
        {"a list of 100,000 numbers for a whole number",
         OneGauge("\"count\": " + manyNumbers),
         {"scenes/case.json", "object 'g'", "field 'count'", "whole number", "[0, 1, 2, 3"}},
        {"a text of a million letters for a whole number",
         OneGauge("\"count\": \"" + std::string(1000000, 'x') + "\""),
         {"field 'count'", "whole number", "\"xxxx"}},
        {"a 400-deep list for a vector",
         OneGauge("\"where\": {\"x\": " + std::string(400, '[') + std::string(400, ']') + "}"),
         {"field 'where'", "[[[..."}},
        {"a 400-deep object where a component belongs",
         "{\"objects\": [{\"id\": \"g\", \"components\": [" +
             [] {
                 // The function is called on the spot: 400 objects opened one inside the other
                 // under "a", the number 1 at the bottom, then 400 closing braces.
                 std::string s;
                 for (int i = 0; i < 400; ++i) s += "{\"a\": ";
                 return s + "1" + std::string(400, '}');
             }() +
             "]}]}",
         {"object 'g'", "a component is", "{\"a\": {\"a\""}},
    };
    for (const Refusal& c : cases) ExpectRefused(c, LoadError(c.text));
}

TEST_F(HostileContent, NumbersAFieldCannotHoldAreRefused) {
    // Whole numbers are chosen so that dropping the upper bits would leave a believable value:
    // 2^32 + 1 becomes 1, 2^32 + 3 becomes layer 3, and 8589934591 (33 bits set) becomes a full
    // mask. 1e308 and 1e39 fit a double but exceed the largest float, about 3.4e38.
    const Refusal cases[] = {
        {"2^32 + 1 for an int (once read as 1)",
         OneGauge("\"count\": 4294967297"),
         {"object 'g'", "field 'count'", "4294967297", "-2147483648 to 2147483647"}},
        {"one below the smallest int", OneGauge("\"count\": -2147483649"), {"field 'count'"}},
        {"1e308 for an int", OneGauge("\"count\": 1e308"), {"field 'count'", "1e+308"}},
        {"1e308 for a float", OneGauge("\"speed\": 1e308"), {"field 'speed'", "out of range"}},
        {"1e39 in a vector",
         OneGauge("\"where\": [1, 1e39, 3]"),
         {"field 'where'", "out of range"}},
        {"1e39 in a colour", OneGauge("\"tint\": [1, 1e39, 1]"), {"field 'tint'"}},
        {"a layer of 2^32 + 1 in a mask",
         OneGauge("\"mask\": [4294967297]"),
         {"field 'mask'", "0 to 31", "4294967297"}},
        {"a mask of more than 32 bits", OneGauge("\"mask\": 8589934591"), {"field 'mask'"}},
        {"an enumeration value 2^32 + 1",
         OneGauge("\"dial\": 4294967297"),
         {"field 'dial'", "4294967297"}},
        {"an object layer of 2^32 + 3",
         "{\"objects\": [{\"id\": \"g\", \"layer\": 4294967299}]}",
         {"object 'g'", "\"layer\"", "4294967299"}},
    };
    for (const Refusal& c : cases) ExpectRefused(c, LoadError(c.text));
}

TEST_F(HostileContent, NumbersAtTheLimitsLoad) {
    // The same 1e308 that a float refuses is fine for the double `span`. The enumeration is given
    // by its number here, 1 for High.
    Gauge& top = Loaded(
        "\"count\": 2147483647, \"speed\": 3.4e38, \"span\": 1e308, \"mask\": 4294967295, "
        "\"dial\": 1, \"where\": [-3.4e38, 0, 2.0]");
    EXPECT_EQ(top.count, INT_MAX);
    EXPECT_FLOAT_EQ(top.speed, 3.4e38f);
    EXPECT_DOUBLE_EQ(top.span, 1e308);
    // 4294967295 is 2^32 - 1, all 32 bits set, which the signed `value` shows as -1. The next load
    // writes -1 itself and must end at the same mask.
    EXPECT_EQ(top.mask.value, -1);  // every layer
    EXPECT_EQ(top.dial, Dial::High);
    EXPECT_FLOAT_EQ(top.where.x, -3.4e38f);
    Gauge& bottom = Loaded("\"count\": -2147483648, \"mask\": -1");
    EXPECT_EQ(bottom.count, INT_MIN);
    EXPECT_EQ(bottom.mask.value, -1);
    EXPECT_EQ(Loaded("\"count\": 12.0").count, 12);  // a real with nothing after the point
}

// The script command sets fields through the same codecs: a refused value leaves the
// field as it was, whole.
TEST_F(HostileContent, ScriptSetsRefuseOutOfRangeNumbersAndKeepTheOldValue) {
    Gauge& g = Loaded("\"count\": 7, \"where\": [1, 2, 3]");
    // Just enough context for plain values: none of the fields set here is a reference, so Resolve
    // has nothing to find, and deferred work runs at once because no later loading phase follows.
    struct Ctx final : LoadContext {
        Object* Resolve(const std::string&) override { return nullptr; }
        void Defer(std::function<void()> f) override { f(); }
        std::string Where() const override { return "script line 3: Gauge.field"; }
    } ctx;
    const FieldCodec& codec = Registry::Get().TypeOf(g)->componentCodec();
    // Returns the error's text, or "" when the value was taken. Child turns a field name into a
    // cursor, the field's codec with the address inside `g`, so Load writes straight into the live
    // component.
    auto set = [&](const char* field, const Json& value) {
        Cursor c = codec.Child(&g, field);
        try {
            c.codec->Load(c.ptr, value, ctx);
        } catch (const ContentError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_NE(set("count", 4294967297LL).find("4294967297"), std::string::npos);
    EXPECT_EQ(g.count, 7);
    // The 5 is valid and comes before the bad number. Storing numbers as they are read would leave
    // (5, 2, 3), so the next check needs the whole vector to be read before any of it is written.
    EXPECT_NE(set("where", Json::array({5, 1e39, 6})).find("out of range"), std::string::npos);
    EXPECT_EQ(g.where, Vector3(1, 2, 3));
    EXPECT_NE(set("speed", std::numeric_limits<double>::quiet_NaN()), "");
    // A good value goes through the same lambda, which shows that the refusals above came from the
    // values.
    EXPECT_EQ(set("count", -12), "");
    EXPECT_EQ(g.count, -12);

    // Methods called by name (event lists, the script's call) with such numbers are not called.
    EXPECT_FALSE(Registry::Call(g, "Add", 4294967297LL));
    EXPECT_FALSE(Registry::Call(g, "Scale", 1e308));
    // Here the call is made on the object instead of the component. Cut to 32 bits the argument
    // would be -1 and count would drop to -13; the unchanged -12 proves that none of the three
    // calls ran.
    EXPECT_FALSE(Registry::Call(g.gameObject(), "Add", -4294967297LL));
    EXPECT_EQ(g.count, -12);
    EXPECT_TRUE(Registry::Call(g, "Add", 2));
    EXPECT_EQ(g.count, -10);
}

}  // namespace

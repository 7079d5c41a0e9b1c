// The content layout: what a file looks like once `cafe fmt` has laid it out, that a second
// pass changes nothing, and what a broken file says.
#include "engine/core/content_layout.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/registry.hpp"

using namespace engine;

namespace {

// Lays JSON texts out with LayOutContent and compares the result with the exact text expected,
// then does the same again with that result as input. Each layout case pairs a compact input with
// its laid-out form and a sentence that names the rule when a check fails. Values are compared
// apart from the text, so a layout that looks right but changes data is caught too. Broken inputs
// must throw a ContentError instead, and its message is searched for the details an author needs
// to find the fault.
struct Case {
    const char* what;
    const char* in;
    const char* out;
};

// Neighbouring string literals join, so an output line ends only at a \n, not where the source
// line breaks. In the Furnace case the line up to "100," is 87 columns wide; the mainObject field
// would bring it to 110, past the limit of 100, so it moves to the next line. Spelling may change
// where the value does not: 1e-7 comes out as 1e-07, and the escaped é as its two UTF-8 bytes,
// while a tab stays escaped.
const Case kCases[] = {
    {"the file's object has its braces on lines of their own; keys keep their order",
     R"({"name":"Item","id":"item","active":false})",
     "{\n  \"name\": \"Item\", \"id\": \"item\", \"active\": false\n}\n"},
    {"a short object, list or component stays on one line",
     R"({"id":"a","components":[{"type":"Probe","where":[1,2.5,-3],"info":{}}],"children":[]})",
     "{\n"
     "  \"id\": \"a\",\n"
     "  \"components\": [ { \"type\": \"Probe\", \"where\": [1, 2.5, -3], \"info\": {} } ],\n"
     "  \"children\": []\n"
     "}\n"},
    {"a long component flows its fields to 100 columns and goes on two spaces in",
     R"({"components":[{"type":"Furnace","buildingId":1,"previousBuildingId":0,"buildingCost":100,
        "mainObject":"#main","demoObject":"#demo","timeToCook":2}]})",
     "{\n"
     "  \"components\": [\n"
     "    { \"type\": \"Furnace\", \"buildingId\": 1, \"previousBuildingId\": 0, \"buildingCost\": "
     "100,\n"
     "      \"mainObject\": \"#main\", \"demoObject\": \"#demo\", \"timeToCook\": 2 }\n"
     "  ]\n"
     "}\n"},
    {"a child too long for a line opens a block for its components and closes after them",
     R"({"children":[{"id":"price","name":"Price","position":[0,1.6,0],"rotation":[45,0,0],
        "components":[{"type":"Canvas","renderMode":"WorldSpace"},
                      {"type":"CanvasGroup","alpha":0,"comment":"shown while buying"}]}]})",
     "{\n"
     "  \"children\": [\n"
     "    { \"id\": \"price\", \"name\": \"Price\", \"position\": [0, 1.6, 0], \"rotation\": "
     "[45, 0, 0],\n"
     "      \"components\": [\n"
     "        { \"type\": \"Canvas\", \"renderMode\": \"WorldSpace\" },\n"
     "        { \"type\": \"CanvasGroup\", \"alpha\": 0, \"comment\": \"shown while buying\" }\n"
     "      ] }\n"
     "  ]\n"
     "}\n"},
    {"a plain field after a block starts a new line; `set` holds one entry a line",
     R"({"objects":[{"id":"shelf","template":"ShelfFinite","set":{
        "Shelf:Transform":{"localPosition":[-2.3,0,0],"localEulerAngles":[0,90,0]},
        "Price/Label:Text":{"text":"200"}},"layer":9}]})",
     "{\n"
     "  \"objects\": [\n"
     "    { \"id\": \"shelf\", \"template\": \"ShelfFinite\",\n"
     "      \"set\": {\n"
     "        \"Shelf:Transform\": { \"localPosition\": [-2.3, 0, 0], \"localEulerAngles\": "
     "[0, 90, 0] },\n"
     "        \"Price/Label:Text\": { \"text\": \"200\" }\n"
     "      },\n"
     "      \"layer\": 9 }\n"
     "  ]\n"
     "}\n"},
    {"a long list of plain values fills its lines to 100 columns; texts keep their letters",
     R"({"menuSprites":["pizza_margaritta","pizza_proshutto","pasta_1","pasta_2","water_1",
        "water_2","caf\u00e9","tab\there"]})",
     "{\n"
     "  \"menuSprites\": [\"pizza_margaritta\", \"pizza_proshutto\", \"pasta_1\", \"pasta_2\", "
     "\"water_1\", \"water_2\",\n"
     "    \"caf\xc3\xa9\", \"tab\\there\"]\n"
     "}\n"},
    {"numbers keep their kind and value", R"({"a":1.0,"b":-0.05,"c":1e-7,"d":12,"e":0.1})",
     "{\n  \"a\": 1.0, \"b\": -0.05, \"c\": 1e-07, \"d\": 12, \"e\": 0.1\n}\n"},
};

TEST(ContentLayoutTest, LaysFilesOutTheOneWay) {
    for (const Case& c : kCases) {
        const std::string once = LayOutContent(c.in, "case.json");
        EXPECT_EQ(once, c.out) << c.what;
        // Laying out a finished file must give the same text, or formatting content again would
        // keep producing changes.
        EXPECT_EQ(LayOutContent(once, "case.json"), once) << c.what << ": not stable";
        // ordered_json keeps keys in file order and compares them in that order, so a swapped pair
        // fails here too. It counts 1.0 and 1 as equal, though, so only the text comparison above
        // guards a number's kind.
        EXPECT_EQ(nlohmann::ordered_json::parse(once), nlohmann::ordered_json::parse(c.in))
            << c.what << ": the values changed";
    }
}

TEST(ContentLayoutTest, BrokenFilesAreNamedWithTheReason) {
    // Fragments are listed instead of whole messages, so the wording can change as long as the
    // file, the key and the place are still named. A repeated key needs its own check because
    // nlohmann's plain parse accepts it and silently drops one of the values.
    const struct {
        const char* in;
        std::vector<std::string> mentions;
    } cases[] = {
        {R"({"id": "a", "components": [)", {"oven.json", "not valid JSON"}},
        {R"({"id": "a", "name": "A", "id": "b"})", {"oven.json", "'id'", "twice"}},
        {R"({"components": [{"type": "Probe", "count": 1, "count": 2}]})",
         {"'count'", "twice", "under 'components'"}},
    };
    for (const auto& c : cases) {
        std::string error;
        try {
            LayOutContent(c.in, "oven.json");
        } catch (const ContentError& e) {
            error = e.what();
        }
        // An empty text means nothing was thrown. The assertion then ends the test, as there is no
        // message to search.
        ASSERT_FALSE(error.empty()) << c.in << " was laid out";
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << error;
    }
    // The same key in two objects is no fault.
    EXPECT_NO_THROW(LayOutContent(R"([{"id": "a"}, {"id": "b", "set": {"id": {}}}])", "x.json"));
}

}  // namespace

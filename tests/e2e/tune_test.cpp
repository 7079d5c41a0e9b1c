// `cafe tune` on a small fixture cafe: each GameConfig command writes exactly the values it
// changes, where the file gives them, and nothing else; CONFIG's mistakes are refused by name
// with the scene left as it was; and the two rules of the tuned values at run time (a saved
// price wins; a meal shelf multiplies the capacity it is given before its start step).
#include "app/tune.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/session.hpp"
#include "engine/core/content_error.hpp"
#include "engine/core/content_layout.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/service_settings.hpp"
#include "engine/store/memory_store.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/game_config.hpp"
#include "game/stations/ingredient_box.hpp"
#include "tests/support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using Doc = nlohmann::ordered_json;

const fs::path kFixture = fs::path(CAFE_SOURCE_DIR) / "tests/e2e/content/tune_scene.json";

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The place of the object with that id in the fixture, as a JSON pointer.
std::string At(const Doc& doc, const std::string& id) {
    const auto& objects = doc["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]["id"] == id) return "/objects/" + std::to_string(i);
    ADD_FAILURE() << "no object " << id;
    return "";
}

struct Edit {
    const char* object;
    const char* pointer;  // below the object
    const char* value;    // JSON
};

struct TuneCase {
    const char* name;
    const char* config;
    std::vector<Edit> edits;  // the file's only differences, GameConfig's own values included
};

class Tune : public ::testing::TestWithParam<TuneCase> {
  protected:
    cafe_test::ScratchFolder folder{"cafe-tune"};
};

TEST_P(Tune, WritesOnlyTheValuesTheCommandChangesWhereTheFileGivesThem) {
    const TuneCase& c = GetParam();
    const fs::path config = folder / "config.json", scene = folder / "scene.json";
    Write(config, c.config);
    const std::string before = Read(kFixture);
    Write(scene, before);

    cafe::app::TuneSceneFile(config, scene, scene);

    const std::string after = Read(scene);
    Doc expected = Doc::parse(before);
    for (const Edit& e : c.edits)
        expected[Doc::json_pointer(At(expected, e.object) + e.pointer)] = Doc::parse(e.value);
    // Key order counts: the tuned file reads as the old one with a few values changed.
    EXPECT_EQ(Doc::parse(after), expected) << after;
    EXPECT_EQ(engine::LayOutContent(after, "scene.json"), after) << "cafe fmt would change it";
}

INSTANTIATE_TEST_SUITE_P(
    EachCommand, Tune,
    ::testing::Values(
        // A price in the copy's `set` entry that already names the oven.
        TuneCase{"FurnaceCost",
                 R"({"commands": ["SetFurnaceCost"], "values": {"furnaceCost": [150]}})",
                 {{"oven", "/set/Furnace/buildingCost", "150"},
                  {"gameConfig", "/components/0/furnaceCost", "[150]"}}},
        TuneCase{"BlankTableCost",
                 R"({"commands": ["SetBlankTableCost"], "values": {"blankTableCost": [75, 1]}})",
                 {{"prepTable", "/set/BlankTable/buildingCost", "75"},
                  {"gameConfig", "/components/0/blankTableCost", "[75, 1]"}}},
        TuneCase{"WarehousesCost",
                 R"({"commands": ["SetWarehousesCost"], "values": {"warehouseCost": [80]}})",
                 {{"kitchen", "/set/Warehouse/buildingCost", "80"},
                  {"gameConfig", "/components/0/warehouseCost", "[80]"}}},
        TuneCase{"MealsCost",
                 R"({"commands": ["SetMealsCost"], "values": {"mealsCost": [15]}})",
                 {{"oven", "/set/Furnace/mealCost", "15"},
                  {"gameConfig", "/components/0/mealsCost", "[15]"}}},
        // A field the copy's entry does not list yet joins that entry.
        TuneCase{"BakeSpeed",
                 R"({"commands": ["SetBakeSpeed"], "values": {"timeToBake": 3.5}})",
                 {{"oven", "/set/Furnace/timeToCook", "3.5"},
                  {"gameConfig", "/components/0/timeToBake", "3.5"}}},
        TuneCase{"CookSpeed",
                 R"({"commands": ["SetCookSpeed"], "values": {"timeToCook": 2.5}})",
                 {{"prepTable", "/set/BlankTable/timeToCook", "2.5"},
                  {"gameConfig", "/components/0/timeToCook", "2.5"}}},
        // A component of a copy that no entry names yet gets an entry of its own.
        TuneCase{"PlayerSpeed",
                 R"({"commands": ["SetPlayerkSpeed"], "values": {"playerSpeed": 6}})",
                 {{"player", "/set", R"({"NavAgent": {"speed": 6}})"},
                  {"gameConfig", "/components/0/playerSpeed", "6"}}},
        TuneCase{"CookWalk",
                 R"({"commands": ["SetCockSpeed"], "values": {"cookSpeed": 2}})",
                 {{"cook", "/set", R"({"NavAgent": {"speed": 2}})"},
                  {"gameConfig", "/components/0/cookSpeed", "2"}}},
        // A component the object itself declares is written in place.
        TuneCase{"ClientParameters",
                 R"({"commands": ["SetClientParameters"],
                     "values": {"clientSpeed": 3, "maxQueryLenght": 5, "mealMaxCount": 4}})",
                 {{"clientLine", "/components/0/clientSpeed", "3"},
                  {"clientLine", "/components/0/maxQueryLenght", "5"},
                  {"clientLine", "/components/0/mealMaxCount", "4"},
                  {"gameConfig", "/components/0/clientSpeed", "3"},
                  {"gameConfig", "/components/0/maxQueryLenght", "5"},
                  {"gameConfig", "/components/0/mealMaxCount", "4"}}},
        // 301 / 2 packs, truncated; every pile is given them (only a starter pile uses them).
        TuneCase{"StartMoney",
                 R"({"commands": ["SetStartMoneyValue"],
                     "values": {"startMoneyCount": 301, "moneyValue": 2}})",
                 {{"tillCash", "/set", R"({"Pile:CashHolder": {"moneyPackValue": 2,
                                          "startMoneyValue": 150}})"},
                  {"gameConfig", "/components/0/startMoneyCount", "301"},
                  {"gameConfig", "/components/0/moneyValue", "2"}}},
        // The dining tables' price belongs to their building: the command copies nothing.
        TuneCase{"DinnerTableCost",
                 R"({"commands": ["SetDinnerTableCost"], "values": {"dinnerTableCost": 55}})",
                 {{"gameConfig", "/components/0/dinnerTableCost", "55"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every command at once on the cafe itself, with its GameConfig as the scene has it: the scene
// holds what its GameConfig says, so nothing changes and the file stays byte for byte. (The
// starting cash is left out: it would give the till's pile a starting sum too, which only a
// starter pile ever reads.)
TEST(TuneCafe, EveryCommandWithTheCafesOwnValuesChangesNothing) {
    cafe_test::ScratchFolder folder("cafe-tune");
    const fs::path cafe = fs::path(CAFE_SOURCE_DIR) / "content/scenes/cafe.json";
    const fs::path config = folder / "config.json", out = folder / "cafe.json";
    Doc commands = Doc::array();
    for (const std::string& name : cafe::GameConfig::CommandNames())
        if (name != "SetStartMoneyValue") commands.push_back(name);
    Write(config, Doc{{"commands", commands}}.dump());
    const cafe::app::TuneResult result = cafe::app::TuneSceneFile(config, cafe, out);
    for (const auto& c : result.changes)
        ADD_FAILURE() << c.command << " changed " << c.where << " from " << c.before << " to "
                      << c.after;
    EXPECT_EQ(Read(out), Read(cafe));
}

struct RefusedCase {
    const char* name;
    const char* config;
    const char* message;  // a part of the error
};

class TuneRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(TuneRefuses, NamesTheFieldAndLeavesTheSceneAsItWas) {
    const RefusedCase& c = GetParam();
    cafe_test::ScratchFolder folder("cafe-tune");
    const fs::path config = folder / "config.json", scene = folder / "scene.json";
    Write(config, c.config);
    Write(scene, Read(kFixture));
    try {
        cafe::app::TuneSceneFile(config, scene, scene);
        ADD_FAILURE() << "accepted " << c.config;
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(Read(scene), Read(kFixture));
    EXPECT_FALSE(fs::exists(folder / "scene.json.tune-tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, TuneRefuses,
    ::testing::Values(
        RefusedCase{"UnknownField",
                    R"({"commands": ["SetFurnaceCost"], "values": {"furnaceCosts": [1]}})",
                    "values: field 'furnaceCosts': no such field on GameConfig"},
        RefusedCase{"WrongType",
                    R"({"commands": ["SetFurnaceCost"], "values": {"furnaceCost": "cheap"}})",
                    "values: field 'furnaceCost': expected a list"},
        RefusedCase{"WrongElement",
                    R"({"commands": ["SetStartMoneyValue"], "values": {"moneyValue": 1.5}})",
                    "values: field 'moneyValue'"},
        RefusedCase{"TargetList",
                    R"({"commands": ["SetFurnaceCost"], "values": {"furnaces": ["#oven"]}})",
                    "values: field 'furnaces': names the scene's own objects"},
        RefusedCase{"UnknownCommand", R"({"commands": ["SetOvenCost"]})",
                    "commands: \"SetOvenCost\" is no command of GameConfig"},
        RefusedCase{"ShortPriceList",
                    R"({"commands": ["SetFurnaceCost"], "values": {"furnaceCost": []}})",
                    "SetFurnaceCost: furnaceCost has 0 entries for the 1 entry of the list "
                    "'furnaces'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tuned fixture played: the scene's objects then hold the tuned values, except where the
// store already says otherwise.
class TunedPlay : public ::testing::Test {
  protected:
    // Opened after any tuning, which runs in a session of its own.
    void Open() {
        engine::ServiceSettings services;
        services.analyticsFile.clear();
        auto store = std::make_unique<engine::MemoryStore>();
        memory = store.get();
        session = std::make_unique<cafe::app::Session>(std::move(store), services, 1);
    }
    engine::Scene& Load(const fs::path& file) {
        engine::Scene& s = session->engine().NewScene("tuned");
        session->scenes().LoadFile(s, file);
        return s;
    }
    engine::MemoryStore* memory = nullptr;
    std::unique_ptr<cafe::app::Session> session;
};

TEST_F(TunedPlay, ASavedRemainingPriceWinsOverTheTunedOne) {
    cafe_test::ScratchFolder folder("cafe-tune");
    const fs::path config = folder / "config.json", scene = folder / "scene.json";
    Write(config, R"({"commands": ["SetFurnaceCost"], "values": {"furnaceCost": [150]}})");
    Write(scene, Read(kFixture));
    cafe::app::TuneSceneFile(config, scene, scene);

    Open();
    // The oven, for sale with 25 still to pay; it wakes when the prep table's purchase opens it.
    memory->SetInt("3", 0);
    memory->SetInt("3_cost", 25);
    auto openOven = [this](const fs::path& file) {
        engine::Scene& s = Load(file);
        s.FindByFileId("oven")->SetActive(true);
        s.RunPendingStarts();
        session->engine().RunFrames(2);
        return s.FindObjectOfType<cafe::Furnace>(true)->buildingCost;
    };
    EXPECT_EQ(openOven(scene), 25);
    EXPECT_EQ(memory->GetInt("3_cost"), 25);

    // Without a saved price the oven asks the tuned one.
    memory->DeleteAll();
    EXPECT_EQ(openOven(scene), 150);
}

TEST_F(TunedPlay, AMealShelfMultipliesTheCapacityGivenBeforeItsStartStep) {
    Open();
    engine::Scene& s = Load(kFixture);
    cafe::GameConfig* config = s.FindObjectOfType<cafe::GameConfig>(true);
    config->ingredientBoxCapacity = 7;
    engine::Registry::Call(*config, "SetIngredientBoxCapacity");
    s.RunPendingStarts();
    for (cafe::IngredientBox* box : s.FindObjectsOfType<cafe::IngredientBox>(true)) {
        if (!box->gameObject().activeInHierarchy()) continue;  // starts when bought
        EXPECT_EQ(box->maxIngCount, box->isFood ? 70 : 7) << box->gameObject().name;
    }
}

}  // namespace

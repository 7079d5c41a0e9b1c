/*
 * Copies the balance values of one GameConfig onto the objects that use them, one command for each
 * group of values. The price, prep time and baking time commands walk the lists of references held
 * by the config, where entry i of a price list belongs to entry i of the targets; the other
 * commands that copy something look their targets up in the config's scene. A copy is made when a
 * command runs and is not kept in step afterwards, so a later change to the config needs the
 * command again. The command table names what each command reads, and the registration at the end
 * makes the same names callable.
 */
#include "game/stations/game_config.hpp"

#include <fmt/format.h>

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/navagent.hpp"
#include "game/customers/client_line.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/money_flow.hpp"
#include "game/stations/blank_table.hpp"
#include "game/stations/building.hpp"
#include "game/stations/furnace.hpp"
#include "game/stations/ingredient_box.hpp"
#include "game/stations/storage_room.hpp"
#include "game/stations/warehouse.hpp"
#include "game/workers/blanker.hpp"
#include "game/workers/cook.hpp"

namespace cafe {

using namespace engine;

namespace {

// Each command with the fields it copies, in the order of the fields.
struct Command {
    // The name under which the command is registered at the end of the file; FieldsOf compares it
    // letter for letter.
    const char* name;
    std::vector<std::string> fields;
};
// Built at the first call and kept, so CommandNames and FieldsOf work from one table. The field
// names are plain strings that the compiler does not check: renaming a field or adding a command
// means changing this table and the registration together.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"SetStartMoneyValue", {"startMoneyCount", "moneyValue"}},
        {"SetIngredientBoxCapacity",
         {"ingredientBoxCapacity", "takeIngredientTimeOut", "checkIsPlayerStopped"}},
        {"SetDinnerTableCost", {"dinnerTableCost"}},
        {"SetBlankTableCost", {"blankTableCost"}},
        {"SetFurnaceCost", {"furnaceCost"}},
        {"SetWarehousesCost", {"warehouseCost"}},
        {"SetMealsCost", {"mealsCost"}},
        {"SetCookSpeed", {"timeToCook"}},
        {"SetBakeSpeed", {"timeToBake"}},
        {"SetPlayerkSpeed", {"playerSpeed"}},
        {"SetCockSpeed", {"cookSpeed"}},
        {"SetBlankerSpeed", {"blankerSpeed"}},
        {"SetClientParameters", {"clientSpeed", "maxQueryLenght", "mealMaxCount"}},
        {"SetPopUpSpeed", {"popUpSpeedMod", "popUpSpeedModRoom"}},
    };
    return commands;
}

// A config whose object is in no scene gets an empty list, so the commands that loop over it
// change nothing.
template <class T>
std::vector<T*> Every(const GameConfig& config) {
    // The scene is the config's own.
    Scene* scene = config.gameObject().scene();
    return scene ? scene->FindObjectsOfType<T>(true) : std::vector<T*>{};
}

// A price list onto the buildings it is matched to by index; targets past the list's end
// keep their price.
template <class T>
void CopyPrices(const GameConfig& config, const std::vector<Ref<T>>& targets,
                const std::vector<int>& prices, const char* field) {
    // With 5 targets and 4 prices, entries 0 to 3 are written; at i = 4 one line is logged and the
    // loop ends. Prices beyond the last target are ignored.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (i >= prices.size()) {
            Log::Info("GameConfig '{}': {} has no price for entry {} of its buildings",
                      config.gameObject().name, field, i);
            return;
        }
        // An empty reference still uses up its index, so the prices after it stay aligned: with
        // entry 1 empty, prices[2] still goes to entry 2.
        if (T* target = targets[i].get()) target->buildingCost = prices[i];
    }
}

// The agent is looked for on the owner's own object; an owner without one is passed over.
void SetAgentSpeed(Component& owner, float speed) {
    if (auto* agent = owner.GetComponent<NavAgent>()) agent->speed = speed;
}

// The second hall's pop-up is the room's too; its class is found by name, so that a scene
// without one (or a build before it) simply has none to change.
bool HasRoomPopUp(const Building& building) {
    if (dynamic_cast<const StorageRoom*>(&building)) return true;
    // Find gives null when no class of that name is registered, and the building then counts as
    // having no room pop-up.
    const TypeInfo* hall = Registry::Get().Find("PastaHall");
    return hall && hall->Matches(building);
}

}  // namespace

// The capacity written here is the one before the meal shelf factor: a meal shelf multiplies it by
// ten in its Start, so 14 set before the start becomes 140.
void GameConfig::SetIngredientBoxCapacity() {
    for (IngredientBox* box : Every<IngredientBox>(*this)) {
        box->maxIngCount = ingredientBoxCapacity;
        box->timeOut = takeIngredientTimeOut;
        // The shelf reads this flag only on its infinite path, so a finite shelf keeps its own
        // value.
        if (box->infinite) box->checkIsPlayerStopped = checkIsPlayerStopped;
    }
}

// The last argument only names the field in the log line; the lists are matched by index.
void GameConfig::SetBlankTableCost() {
    CopyPrices(*this, blankTables, blankTableCost, "blankTableCost");
}
void GameConfig::SetFurnaceCost() { CopyPrices(*this, furnaces, furnaceCost, "furnaceCost"); }
void GameConfig::SetWarehousesCost() {
    CopyPrices(*this, warehouses, warehouseCost, "warehouseCost");
}

// Follows the index rules of CopyPrices but has its own loop, because it writes the oven's
// mealCost and not its buildingCost. Meals already made are not touched here.
void GameConfig::SetMealsCost() {
    for (std::size_t i = 0; i < furnaces.size(); ++i) {
        if (i >= mealsCost.size()) {
            Log::Info("GameConfig '{}': mealsCost has no price for oven {}", gameObject().name, i);
            return;
        }
        if (Furnace* furnace = furnaces[i].get()) furnace->mealCost = mealsCost[i];
    }
}

// Every table in the list gets the same time; empty references are skipped.
void GameConfig::SetCookSpeed() {
    for (auto& table : blankTables)
        if (table) table->timeToCook = timeToCook;
}

// The oven's field is also called timeToCook, but it is filled from timeToBake; the config's own
// timeToCook belongs to the prep tables.
void GameConfig::SetBakeSpeed() {
    for (auto& furnace : furnaces)
        if (furnace) furnace->timeToCook = timeToBake;
}

void GameConfig::SetStartMoneyValue() {
    for (CashHolder* pile : Every<CashHolder>(*this)) {
        pile->moneyPackValue = moneyValue;
        // Whole packs only: 300 with packs of 7 gives 42 packs, worth 294, and the rest is
        // dropped. A pack value of 0 gives 0 packs, as dividing by it would be undefined.
        pile->startMoneyValue = moneyValue == 0 ? 0 : startMoneyCount / moneyValue;
    }
}

void GameConfig::SetBlankerSpeed() {
    for (Blanker* blanker : Every<Blanker>(*this)) SetAgentSpeed(*blanker, blankerSpeed);
}

// Every cook of the scene gets the same speed, on the NavAgent of its own object.
void GameConfig::SetCockSpeed() {
    for (Cook* cook : Every<Cook>(*this)) SetAgentSpeed(*cook, cookSpeed);
}

void GameConfig::SetPlayerkSpeed() {
    // The instance is used when one is set; otherwise, as on a scene that is loaded but not
    // running, the first MoneyFlow found stands for the player.
    MoneyFlow* player = MoneyFlow::Instance;
    if (!player) {
        const std::vector<MoneyFlow*> found = Every<MoneyFlow>(*this);
        if (!found.empty()) player = found.front();
    }
    if (player) SetAgentSpeed(*player, playerSpeed);
}

void GameConfig::SetClientParameters() {
    Scene* scene = gameObject().scene();
    // Only one line is changed, the one the search returns; with no scene or no line the command
    // does nothing.
    ClientLine* line = scene ? scene->FindObjectOfType<ClientLine>(true) : nullptr;
    if (!line) return;
    line->clientSpeed = clientSpeed;
    line->maxQueryLenght = maxQueryLenght;
    line->mealMaxCount = mealMaxCount;
}

// The general factor goes to every building, the room factor only to those that HasRoomPopUp
// accepts; the others keep the room value they had.
void GameConfig::SetPopUpSpeed() {
    for (Building* building : Every<Building>(*this)) {
        building->popUpSpeedMod = popUpSpeedMod;
        if (HasRoomPopUp(*building)) building->popUpSpeedModRoom = popUpSpeedModRoom;
    }
}

const std::vector<std::string>& GameConfig::CommandNames() {
    // Filled once from the command table, which lets the method return a reference that stays
    // valid between calls.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Command& c : Commands()) out.emplace_back(c.name);
        return out;
    }();
    return names;
}

std::vector<std::string> GameConfig::FieldsOf(const std::string& command) {
    for (const Command& c : Commands())
        if (command == c.name) return c.fields;
    // An empty list means an unknown name, since each command in the table has at least one field.
    return {};
}

std::string GameConfig::Problem(const std::string& command) const {
    // Equal or longer price lists give "". With 4 prices for 5 ovens the text reads: furnaceCost
    // has 4 entries for the 5 entries of the list 'furnaces'. Sizes are compared, so an empty
    // reference counts as a target too.
    auto shortList = [](const char* field, std::size_t prices, const char* targets,
                        std::size_t count) {
        if (prices >= count) return std::string();
        return fmt::format("{} has {} entries for the {} {} of the list '{}'", field, prices, count,
                           count == 1 ? "entry" : "entries", targets);
    };
    if (command == "SetBlankTableCost")
        return shortList("blankTableCost", blankTableCost.size(), "blankTables",
                         blankTables.size());
    if (command == "SetFurnaceCost")
        return shortList("furnaceCost", furnaceCost.size(), "furnaces", furnaces.size());
    if (command == "SetWarehousesCost")
        return shortList("warehouseCost", warehouseCost.size(), "warehouses", warehouses.size());
    // The targets are the ovens again, so one list of furnaces must be covered by both furnaceCost
    // and mealsCost.
    if (command == "SetMealsCost")
        return shortList("mealsCost", mealsCost.size(), "furnaces", furnaces.size());
    // The remaining commands copy single values and cannot run short; an unknown name ends here as
    // well.
    return {};
}

// These strings are what scenes, scripts and the command table refer to, unusual spellings
// included, so changing one here means changing it wherever it is used.
CAFE_REGISTER(GameConfig) {
    type.Base<Behaviour>()
        .Field("startMoneyCount", &GameConfig::startMoneyCount)
        .Field("ingredientBoxCapacity", &GameConfig::ingredientBoxCapacity)
        .Field("dinnerTableCost", &GameConfig::dinnerTableCost)
        .Field("blankTableCost", &GameConfig::blankTableCost)
        .Field("furnaceCost", &GameConfig::furnaceCost)
        .Field("warehouseCost", &GameConfig::warehouseCost)
        .Field("mealsCost", &GameConfig::mealsCost)
        .Field("timeToCook", &GameConfig::timeToCook)
        .Field("timeToBake", &GameConfig::timeToBake)
        .Field("playerSpeed", &GameConfig::playerSpeed)
        .Field("cookSpeed", &GameConfig::cookSpeed)
        .Field("blankerSpeed", &GameConfig::blankerSpeed)
        .Field("clientSpeed", &GameConfig::clientSpeed)
        .Field("popUpSpeedMod", &GameConfig::popUpSpeedMod)
        .Field("popUpSpeedModRoom", &GameConfig::popUpSpeedModRoom)
        .Field("maxQueryLenght", &GameConfig::maxQueryLenght)
        .Field("mealMaxCount", &GameConfig::mealMaxCount)
        .Field("takeIngredientTimeOut", &GameConfig::takeIngredientTimeOut)
        .Field("checkIsPlayerStopped", &GameConfig::checkIsPlayerStopped)
        .Field("moneyValue", &GameConfig::moneyValue)
        .Field("blankTables", &GameConfig::blankTables)
        .Field("furnaces", &GameConfig::furnaces)
        .Field("warehouses", &GameConfig::warehouses)
        .Method("SetIngredientBoxCapacity", &GameConfig::SetIngredientBoxCapacity)
        .Method("SetDinnerTableCost", &GameConfig::SetDinnerTableCost)
        .Method("SetBlankTableCost", &GameConfig::SetBlankTableCost)
        .Method("SetFurnaceCost", &GameConfig::SetFurnaceCost)
        .Method("SetWarehousesCost", &GameConfig::SetWarehousesCost)
        .Method("SetMealsCost", &GameConfig::SetMealsCost)
        .Method("SetCookSpeed", &GameConfig::SetCookSpeed)
        .Method("SetBakeSpeed", &GameConfig::SetBakeSpeed)
        .Method("SetStartMoneyValue", &GameConfig::SetStartMoneyValue)
        .Method("SetBlankerSpeed", &GameConfig::SetBlankerSpeed)
        .Method("SetCockSpeed", &GameConfig::SetCockSpeed)
        .Method("SetPlayerkSpeed", &GameConfig::SetPlayerkSpeed)
        .Method("SetClientParameters", &GameConfig::SetClientParameters)
        .Method("SetPopUpSpeed", &GameConfig::SetPopUpSpeed);
}

}  // namespace cafe

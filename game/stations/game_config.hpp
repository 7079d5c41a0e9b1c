#pragma once
// GameConfig: the cafe's main balance values in one object, with one command per group that
// copies them onto the objects that use them (shelves, station prices, prep and bake times,
// meal prices, walking speeds, the customer line, pop-up speeds, the starting cash). No step
// of the game runs the commands or reads this object: `cafe tune` runs them on a scene file,
// and a script or a control of the scene may call them by name. What the game then uses is
// the value each target holds.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace cafe {

class BlankTable;
class Furnace;
class Warehouse;

class GameConfig : public engine::Behaviour {
  public:
    int startMoneyCount = 300;
    int ingredientBoxCapacity = 14;
    int dinnerTableCost = 40;
    std::vector<int> blankTableCost = std::vector<int>(4, 0);
    std::vector<int> furnaceCost = std::vector<int>(4, 0);
    std::vector<int> warehouseCost = std::vector<int>(4, 0);
    std::vector<int> mealsCost = std::vector<int>(4, 0);
    float timeToCook = 4;  // the prep tables'
    float timeToBake = 4;  // the ovens'
    float playerSpeed = 5.5f;
    float cookSpeed = 2.5f;
    float blankerSpeed = 2.2f;
    float clientSpeed = 2.2f;
    float popUpSpeedMod = 1;
    float popUpSpeedModRoom = 1;
    int maxQueryLenght = 3;
    int mealMaxCount = 2;
    float takeIngredientTimeOut = 0.4f;
    bool checkIsPlayerStopped = true;
    int moneyValue = 1;
    std::vector<engine::Ref<BlankTable>> blankTables;
    std::vector<engine::Ref<Furnace>> furnaces;
    std::vector<engine::Ref<Warehouse>> warehouses;

    // Every shelf, bottle shelves included: capacity and time-out; infinite shelves also
    // whether they wait for the player to stand still.
    void SetIngredientBoxCapacity();
    void SetDinnerTableCost() {}  // the dining tables' price is their building's own
    // Entry i of the price list onto entry i of the target list.
    void SetBlankTableCost();
    void SetFurnaceCost();
    void SetWarehousesCost();
    void SetMealsCost();
    void SetCookSpeed();
    void SetBakeSpeed();
    // Every cash pile: the value of a pack and the packs a starter pile is given.
    void SetStartMoneyValue();
    void SetBlankerSpeed();
    void SetCockSpeed();
    void SetPlayerkSpeed();
    void SetClientParameters();
    void SetPopUpSpeed();

    // The commands by name, in the order of the fields they copy.
    static const std::vector<std::string>& CommandNames();
    // The fields a command copies ({} for a name that is no command).
    static std::vector<std::string> FieldsOf(const std::string& command);
    // Why the command cannot copy all its values (a price list shorter than its targets);
    // "" when it can. The command itself copies what it can and writes a console line.
    std::string Problem(const std::string& command) const;
};

}  // namespace cafe

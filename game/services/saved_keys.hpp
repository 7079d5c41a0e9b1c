#pragma once
// Every key of the saved store in one place: the fixed keys, the builders of the keys made
// from names, ids and enumeration values, and which class owns each key (for `cafe keys`).
// The owner of a key stays the authority for when it is written and what it means.
#include <string>

#include "game/core/food.hpp"

namespace cafe::SavedKeys {

// Fixed keys.
inline constexpr const char* Coins = "Coins";
inline constexpr const char* PlayerLevel = "PlayerLevel";
inline constexpr const char* FirstMoneyPick = "firstMoneyPick";
inline constexpr const char* ClientPointed = "ClientPointed";
inline constexpr const char* CarClientPointed = "CarClientPointed";
inline constexpr const char* DriveThruValue = "DriveThruValue";
inline constexpr const char* WorkersHired = "WorkersHired";
inline constexpr const char* TutorStage = "TutorStage";
inline constexpr const char* TutorTransform = "TutorTransform";
inline constexpr const char* SkinUsed = "SkinUsed";
inline constexpr const char* RateSeconds = "N_rate";
inline constexpr const char* GameRated = "game_rated";
inline constexpr const char* VibState = "vibState";
inline constexpr const char* Sounds = "sounds";
inline constexpr const char* Music = "music";
inline constexpr const char* PlayerHubPlace = "PlayerHubPlace";
inline constexpr const char* RegDay = "reg_day";
inline constexpr const char* DaysInGame = "days_in_game";
inline constexpr const char* SessionCount = "session_count";
inline constexpr const char* CurrentSoft = "current_soft";
inline constexpr const char* LevelsComplete = "LevelsComplete";

// Built keys. Numbers are written in decimal, enumeration values by their names, object
// names as authored: two objects of the same name share a key.
std::string Building(int id);      // "12": 0 not bought, 1 bought
std::string BuildingCost(int id);  // "12_cost": the price still to pay
std::string ShelfCount(const std::string& shelfName,
                       const std::string& itemName);  // + "IngBoxCount"
// The capacity key, written once and never read; the ingredient shelf's suffix is spelled
// "IngBoxCMaxount" on purpose (saved data depends on it).
std::string ShelfMaxCount(const std::string& shelfName, const std::string& itemName,
                          bool mealShelf);
std::string BlankTableCount(const std::string& blankName);            // + "_onBlankTableCount"
std::string FurnaceBlanks(const std::string& blankName);              // + "_blanksOnFurnaceCount"
std::string FurnaceMeals(const std::string& blankName);               // + "_mealsOnFurnaceCount"
std::string CashCount(const std::string& pileId);                     // pile id + "CashCount"
std::string CashBuffer(const std::string& pileId);                    // pile id + "CashBuffer"
std::string FridgeCount(const std::string& fridgeName);               // + "Count"
std::string WorkerLevel(const std::string& workerName);               // "worker_" + name + "_level"
std::string CashierProfitBonus(const std::string& cashierName);       // + "_profit_Bonus"
std::string QuestCurrent(const std::string& questType);               // + "_current"
std::string QuestTarget(const std::string& questType);                // + "_target"
std::string QuestCompleted(const std::string& questType);             // + "_completed"
std::string BonusGetOnce(const std::string& bonusName);               // + "_get_once"
std::string Pointed(const std::string& objectName, int moneyTarget);  // name + target + "_Pointed"
std::string SkinAds(int skinIndex);                                   // "skin_" + index + "_ad"
// A quest's name as its analytics report and guard write it: every space becomes "_".
std::string QuestAnalyticsName(const std::string& questName);
// The one-time guard of a quest's completion report: that name + the target reached.
std::string QuestProgressGuard(const std::string& questName, int amount);
// The one-time guard of a building's level report: name + level + param ("none" when empty).
std::string BuildingLevelGuard(const std::string& buildingName, int level,
                               const std::string& param);
// The one-time guard of a tutorial stage report: type + stage + action ("mainTutor3").
std::string TutorProgressGuard(const std::string& type, int stage, const std::string& action);
// The one-time guard of a worker's hire report: the worker's name itself.
std::string HireWorkerGuard(const std::string& workerName);

// The class that owns a key, by its fixed text or the shape it was built with; "" when the
// key is none of the game's (analytics one-time guards are named as such where recognisable).
std::string Owner(const std::string& key);

}  // namespace cafe::SavedKeys

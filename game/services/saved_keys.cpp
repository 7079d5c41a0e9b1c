/*
 * Joins names, ids and fixed suffixes into key texts, and in Owner works back from a key's text to
 * the class it belongs to. Nothing is read from or written to the store here. The two halves must
 * stay in step: a builder given a new suffix needs a matching row or test in Owner. Owner goes
 * from the exact shapes to the loose ones, so the order of its tests decides the answer.
 */
#include "game/services/saved_keys.hpp"

#include <cstring>
#include <map>

#include "game/services/analytics_manager.hpp"

namespace cafe::SavedKeys {

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
    // The size test comes first because the subtraction is unsigned and would wrap for a key
    // shorter than the suffix.
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
// The tutorial's name in its analytics reports.
constexpr const char* kMainTutor = "mainTutor";

// Accepts an optional leading minus and then at least one digit: "12" and "-5" pass, "" and "-" do
// not. The size of the number is not checked, so a digit run too long for an int passes too.
bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}
}  // namespace

// The bare decimal id has no suffix; Owner recognises it through IsNumber.
std::string Building(int id) { return std::to_string(id); }
std::string BuildingCost(int id) { return std::to_string(id) + "_cost"; }
// The parts are joined without a separator: shelf "Rack" and item "Bun" give "RackBunIngBoxCount".
std::string ShelfCount(const std::string& shelf, const std::string& item) {
    return shelf + item + "IngBoxCount";
}
std::string ShelfMaxCount(const std::string& shelf, const std::string& item, bool mealShelf) {
    return shelf + item + (mealShelf ? "IngBoxMaxCount" : "IngBoxCMaxount");
}
std::string BlankTableCount(const std::string& blank) { return blank + "_onBlankTableCount"; }
std::string FurnaceBlanks(const std::string& blank) { return blank + "_blanksOnFurnaceCount"; }
std::string FurnaceMeals(const std::string& blank) { return blank + "_mealsOnFurnaceCount"; }
std::string CashCount(const std::string& pileId) { return pileId + "CashCount"; }
std::string CashBuffer(const std::string& pileId) { return pileId + "CashBuffer"; }
std::string FridgeCount(const std::string& fridge) { return fridge + "Count"; }
std::string WorkerLevel(const std::string& worker) { return "worker_" + worker + "_level"; }
std::string CashierProfitBonus(const std::string& cashier) { return cashier + "_profit_Bonus"; }
std::string QuestCurrent(const std::string& quest) { return quest + "_current"; }
std::string QuestTarget(const std::string& quest) { return quest + "_target"; }
std::string QuestCompleted(const std::string& quest) { return quest + "_completed"; }
std::string BonusGetOnce(const std::string& bonus) { return bonus + "_get_once"; }
std::string Pointed(const std::string& name, int target) {
    return name + std::to_string(target) + "_Pointed";
}
std::string SkinAds(int skin) { return "skin_" + std::to_string(skin) + "_ad"; }
// Works on a copy and replaces one character for one, so two spaces in a row become two
// underscores.
std::string QuestAnalyticsName(const std::string& questName) {
    std::string name = questName;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}
// "Serve guests" with amount 20 gives "Serve_guests20", so the same quest with a higher target has
// a guard of its own.
std::string QuestProgressGuard(const std::string& questName, int amount) {
    return QuestAnalyticsName(questName) + std::to_string(amount);
}
// "Table" at level 2 with no param gives "Table2none". Owner looks for exactly that ending, a
// digit followed by "none", so a change here has to be made there too.
std::string BuildingLevelGuard(const std::string& name, int level, const std::string& param) {
    return name + std::to_string(level) + (param.empty() ? std::string("none") : param);
}
std::string TutorProgressGuard(const std::string& type, int stage, const std::string& action) {
    return type + std::to_string(stage) + action;
}
std::string HireWorkerGuard(const std::string& workerName) { return workerName; }

std::string Owner(const std::string& key) {
    // Built once, on the first call. The keys are held as std::string, so the lookup compares text
    // and not pointers.
    static const std::map<std::string, std::string> fixed = {
        {Coins, "Wallet"},
        {PlayerLevel, "PlayerStar"},
        {FirstMoneyPick, "CashHolder"},
        {ClientPointed, "ClientLine"},
        {CarClientPointed, "CarLine"},
        {DriveThruValue, "DriveThru"},
        {WorkersHired, "WorkerManager"},
        {TutorStage, "Tutorial"},
        {TutorTransform, "Tutorial"},
        {SkinUsed, "CustomizationManager"},
        {RateSeconds, "RateUsPanel"},
        {GameRated, "RateUsPanel, AnalyticsManager"},
        {VibState, "Settings"},
        {Sounds, "SoundManager, Settings"},
        {Music, "SoundManager, Settings"},
        {PlayerHubPlace, "SceneChanger"},
        {RegDay, "AnalyticsManager"},
        {DaysInGame, "AnalyticsManager"},
        {SessionCount, "AnalyticsManager"},
        {CurrentSoft, "AnalyticsManager"},
        {LevelsComplete, "AnalyticsManager"},
        {AnalyticsManager::kUnreadRegDay, "AnalyticsManager"},
    };
    if (auto it = fixed.find(key); it != fixed.end()) return it->second;
    if (IsNumber(key)) return "Building";
    struct Suffix {
        const char* text;
        const char* owner;
    };
    // No text in this table ends with another one, so the order of the rows is free. The table as
    // a whole must be searched before the bare "Count" test further down, which would otherwise
    // claim keys such as "pile1CashCount".
    static const Suffix suffixes[] = {
        {"_cost", "Building"},
        {"IngBoxCount", "IngredientBox"},
        {"IngBoxMaxCount", "IngredientBox"},
        {"IngBoxCMaxount", "IngredientBox"},
        {"_onBlankTableCount", "BlankTable"},
        {"_blanksOnFurnaceCount", "Furnace"},
        {"_mealsOnFurnaceCount", "Furnace"},
        {"CashCount", "CashHolder"},
        {"CashBuffer", "CashHolder"},
        {"_profit_Bonus", "Cashier"},
        {"_current", "Quest"},
        {"_target", "Quest"},
        {"_completed", "Quest"},
        {"_get_once", "BonusTrigger"},
        {"_Pointed", "TutorPointOn"},
    };
    for (const Suffix& s : suffixes)
        if (EndsWith(key, s.text)) return s.owner;
    // rfind with position 0 tries only the start of the key, which makes it a prefix test. Both
    // ends must fit, as in "worker_Cook_level".
    if (key.rfind("worker_", 0) == 0 && EndsWith(key, "_level")) return "WorkerManager";
    if (key.rfind("skin_", 0) == 0 && EndsWith(key, "_ad")) return "CustomizationManager";
    // The tutorial's stage reports: its name, then the stage number.
    if (key.rfind(kMainTutor, 0) == 0 && IsNumber(key.substr(std::strlen(kMainTutor))))
        return "AnalyticsManager (one-time guard)";
    // A building's level report: the name, a level, then "none".
    if (EndsWith(key, "none") && key.size() > 4 && key[key.size() - 5] >= '0' &&
        key[key.size() - 5] <= '9')
        return "AnalyticsManager (one-time guard)";
    // The loosest test comes last: "Fridge1Count" arrives here because none of the longer "Count"
    // endings fitted.
    if (EndsWith(key, "Count")) return "BottlePlacer";
    // Guards without a telling shape also end here: a hire guard is just the worker's name, and a
    // quest guard is a name and a number.
    return "";
}

}  // namespace cafe::SavedKeys

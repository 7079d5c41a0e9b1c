/*
 * Defines the one signal shared by everything that raises or hears a cue, and the text name of
 * each cue.
 */
#include "game/core/cues.hpp"

namespace cafe {

engine::Signal<Cue> Cues::raised;

// The switch has no default, so a compiler that checks enum switches can point out a new cue
// without a name; a value outside the enum ends at "?".
const char* CueName(Cue cue) {
    switch (cue) {
        case Cue::CoinPickup:
            return "coinPickup";
        case Cue::PurchaseTick:
            return "purchaseTick";
        case Cue::BuildingPopUp:
            return "buildingPopUp";
        case Cue::KnifeCut:
            return "knifeCut";
        case Cue::ToppingTap:
            return "toppingTap";
        case Cue::OvenDone:
            return "ovenDone";
        case Cue::MealOnShelf:
            return "mealOnShelf";
        case Cue::CustomerHappy:
            return "customerHappy";
        case Cue::CustomerSad:
            return "customerSad";
        case Cue::LevelUp:
            return "levelUp";
        case Cue::MiniGameWon:
            return "miniGameWon";
        case Cue::Button:
            return "button";
        case Cue::WorkerHired:
            return "workerHired";
    }
    return "?";
}

}  // namespace cafe

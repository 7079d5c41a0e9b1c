#pragma once
// Cues: the small happenings of the cafe a player should hear (a pack reaching the player, a
// knife's cut, a dish done, a building popping up), raised where they happen and heard by
// whoever listens (the sound manager). Raising one costs nothing when nobody listens, and the
// game never waits on it. The quests' and the customers' own notifications are heard too;
// these are the happenings that have none.
#include "engine/services/signal.hpp"

namespace cafe {

enum class Cue {
    CoinPickup,     // a cash pack flew onto the player (one per pack)
    PurchaseTick,   // a pack flew from the player into what is being bought
    BuildingPopUp,  // a bought building springs up (not one restored at start)
    KnifeCut,       // a cut of the cutting game counted
    ToppingTap,     // a tap of the topping stage laid a piece
    OvenDone,       // a meal came out of an oven
    MealOnShelf,    // a meal was set on a meal shelf
    CustomerHappy,  // a customer is pleased (paying, served)
    CustomerSad,    // a customer is tired of waiting, or got no bottle
    LevelUp,        // the player's level star went up
    MiniGameWon,    // a mini-game (or a stage of one) ended won
    Button,         // a button of the screen was pressed
    WorkerHired,    // a worker was hired
};
inline constexpr int kCueCount = static_cast<int>(Cue::WorkerHired) + 1;
const char* CueName(Cue cue);

struct Cues {
    static engine::Signal<Cue> raised;
    static void Raise(Cue cue) {
        if (raised.hasListeners()) raised.Raise(cue);
    }
};

}  // namespace cafe

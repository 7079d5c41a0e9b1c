#pragma once
// `cafe sim`: runs the cafe headless at full speed with the fixed frame time, optionally
// played by the built-in bot, and sums the run up: time, speed, frame cost, money,
// customers, purchases and peak memory, as text or as one JSON object. With --report it runs
// several seeds in processes of their own and writes the balance report's page.
#include <cstdint>
#include <string>

#include "app/session.hpp"

namespace cafe::app {

struct SimOptions {
    StoreOptions store;
    double minutes = 10;
    std::uint64_t seed = 1;
    bool bot = false;
    bool json = false;
    bool log = false;
    // A build index, or the path of a scene file; empty: build index 1 when it exists, else 0.
    std::string scene;
    // How the local ad mediation answers every rewarded video: watch (the default, also when
    // empty), close, fail or none.
    std::string ads;
    // The balance report's page (its figures go beside it as .json), over `seeds` seeds from
    // `seed` on, `jobs` processes at once (0: one per core allowed).
    std::string report;
    int seeds = 1;
    int jobs = 0;
    // For the processes of a report: the time line in the JSON summary, and the game time so
    // far written as lines on this file descriptor (-1: none).
    bool timeline = false;
    int progressFd = -1;
};
int RunSimCommand(const SimOptions& options);

}  // namespace cafe::app

#pragma once
// `cafe sim`: runs the cafe headless at full speed with the fixed frame time, optionally
// played by the built-in bot, and sums the run up: time, speed, frame cost, money,
// customers, purchases and peak memory, as text or as one JSON object.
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
};
int RunSimCommand(const SimOptions& options);

}  // namespace cafe::app

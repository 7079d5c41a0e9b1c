#pragma once
// `cafe play`: the cafe in a window. The window front end hands its entry point to
// SetPlayFrontEnd; a build without one says so and points to `cafe sim --bot`.
#include <optional>

#include "app/session.hpp"

namespace cafe::app {

struct PlayOptions {
    StoreOptions store;
    std::optional<int> scene;
    std::uint64_t seed = 1;
};

using PlayFrontEnd = int (*)(const PlayOptions& options);
void SetPlayFrontEnd(PlayFrontEnd frontEnd);

int RunPlayCommand(const PlayOptions& options);

}  // namespace cafe::app

#include "app/play.hpp"

#include <fmt/format.h>

namespace cafe::app {

namespace {
PlayFrontEnd& Slot() {
    static PlayFrontEnd frontEnd = nullptr;
    return frontEnd;
}
}  // namespace

void SetPlayFrontEnd(PlayFrontEnd frontEnd) { Slot() = frontEnd; }

int RunPlayCommand(const PlayOptions& options) {
    if (Slot()) return Slot()(options);
#ifdef CAFE_HAVE_RENDER
    fmt::print(stderr,
               "cafe play: this version has no window front end yet; try `cafe sim --bot`\n");
#else
    fmt::print(stderr, "cafe play: this build has no window; try `cafe sim --bot`\n");
#endif
    return 2;
}

}  // namespace cafe::app

#include "app/bot.hpp"

namespace cafe::app {

namespace {
BotFactory& Slot() {
    static BotFactory factory = nullptr;
    return factory;
}
}  // namespace

void RegisterBot(BotFactory factory) { Slot() = factory; }

std::unique_ptr<Bot> MakeBot() { return Slot() ? Slot()() : nullptr; }

}  // namespace cafe::app

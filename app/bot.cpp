/*
 * Keeps the one registered bot factory and builds summary figures whose printed text and JSON
 * value come from the same data.
 */
#include "app/bot.hpp"

namespace cafe::app {

namespace {
BotFactory& Slot() {
    // A local static is initialised on first use, so a registration from another file's static
    // initialiser still finds it ready.
    static BotFactory factory = nullptr;
    return factory;
}
}  // namespace

BotFigure BotFigure::Number(std::string name, long long value) {
    return {std::move(name), std::to_string(value), value};
}

BotFigure BotFigure::Text(std::string name, std::string value) {
    // The string is needed twice, so it is copied before `value` is moved away.
    std::string text = value;
    return {std::move(name), std::move(text), std::move(value)};
}

BotFigure BotFigure::Numbers(std::string name,
                             const std::vector<std::pair<std::string, long long>>& values,
                             const std::string& unit) {
    BotFigure figure{std::move(name), "", nlohmann::json::object()};
    for (const auto& [key, number] : values) {
        if (!figure.text.empty()) figure.text += ' ';
        figure.text.append(key).append("=").append(std::to_string(number)).append(unit);
        figure.value[key] = number;
    }
    return figure;
}

void RegisterBot(BotFactory factory) { Slot() = factory; }

std::unique_ptr<Bot> MakeBot() { return Slot() ? Slot()() : nullptr; }

}  // namespace cafe::app

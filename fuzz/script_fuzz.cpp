// Any bytes as a `cafe script` file, through its syntax: every line splits into words, every
// word and rest of a line reads as a value that prints, quotes and compares without a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/script_syntax.hpp"

using namespace cafe::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Json previous;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        std::string_view code;
        const std::vector<Word> words = SplitLine(line, code);
        for (const Word& w : words) {
            if (w.offset + w.text.size() > line.size()) __builtin_trap();
            const Json value = ParseValue(w.text);
            const std::string printed = FormatValue(value);
            (void)Quote(printed);
            (void)ParseInteger(w.text);
            (void)ParseNumber(w.text);
            if (const auto op = ParseOp(w.text)) {
                (void)OpText(*op);
                (void)Compare(previous, *op, value);
            }
            (void)Compare(value, CompareOp::Equal, previous);
            (void)Compare(value, CompareOp::Less, previous);
            previous = value;
        }
        if (!words.empty()) (void)ParseValue(line.substr(words.front().offset));
        start = end + 1;
    }
    return 0;
}

#pragma once
// The syntax of `cafe script` files: the words of a line, and values as a script writes and
// reads them. A VALUE is JSON when it parses as JSON, else the text itself; values print the
// way the registry saves them, texts without quotes and numbers in the shortest form that
// reads back to the same float.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cafe::app {

using Json = nlohmann::json;

// One word of a line and where it starts, so that a VALUE can take the rest of the line.
struct Word {
    std::string_view text;
    std::size_t offset = 0;
};
// The words of a line without its comment, which `code` receives: `#` at the start of the
// line, or standing alone as a word, starts a comment; inside a word or quotes it does not.
std::vector<Word> SplitLine(std::string_view line, std::string_view& code);

Json ParseValue(std::string_view text);
std::string FormatValue(const Json& value);
// A text in double quotes with JSON escapes; bytes that are not UTF-8 show as U+FFFD.
std::string Quote(const std::string& text);

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
std::optional<CompareOp> ParseOp(std::string_view text);
const char* OpText(CompareOp op);

// The outcome of `actual OP expected`: numbers compare as numbers (whole numbers exactly,
// others to float precision), lists element by element, anything else by its printed text,
// which only == and != can do; `error` says why a comparison cannot be made.
struct Comparison {
    bool holds = false;
    std::string error;
};
Comparison Compare(const Json& actual, CompareOp op, const Json& expected);

// Whole texts only: "12" parses, "12x" and "" do not.
std::optional<long long> ParseInteger(std::string_view text);
std::optional<double> ParseNumber(std::string_view text);

}  // namespace cafe::app

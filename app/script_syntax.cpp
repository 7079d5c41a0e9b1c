/*
 * Cuts script lines into words, turns their text into JSON values and back, and compares such
 * values. SplitLine returns views into the caller's line, so that buffer must outlive the words.
 * Compare sends equality through Equal and orders numbers with NumbersEqual and NumberLess, so all
 * six operators share one tolerance. Equal falls back to the text FormatValue prints, so a change
 * in how values print also changes which values are equal. The functions keep no state between
 * calls.
 */
#include "app/script_syntax.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace cafe::app {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::vector<Word> SplitLine(std::string_view line, std::string_view& code) {
    std::size_t end = line.size();
    // A blank line gives npos here, which no index in the loop equals.
    const std::size_t first = line.find_first_not_of(" \t\r\n");
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A quote right after a backslash belongs to the quoted text and does not end it.
        if (c == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
        if (c != '#' || quoted) continue;
        const bool afterSpace = i == 0 || IsSpace(line[i - 1]);
        const bool beforeSpace = i + 1 == line.size() || IsSpace(line[i + 1]);
        // In "get #oven1 # note" the '#' at 4 is kept because 'o' follows it, while the one at 11
        // has blanks on both sides and ends the code, which is then trimmed to 10 characters. A
        // '#' that is the first visible character starts a comment whatever follows.
        if (i == first || (afterSpace && beforeSpace)) {
            end = i;
            break;
        }
    }
    while (end > 0 && IsSpace(line[end - 1])) --end;
    // Only the end is cut and leading blanks stay, so a word's offset is valid in both line and
    // code.
    code = line.substr(0, end);
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < code.size()) {
        while (i < code.size() && IsSpace(code[i])) ++i;
        if (i == code.size()) break;
        std::size_t start = i;
        while (i < code.size() && !IsSpace(code[i])) ++i;
        // Words break at blanks even inside quotes: "a b" in quotes gives two words. The offset
        // lets a caller take the whole value from code instead.
        words.push_back({code.substr(start, i - start), start});
    }
    return words;
}

Json ParseValue(std::string_view text) {
    // With exceptions off, a failed parse returns a discarded value. So 12 becomes a number, "12"
    // in quotes a string, and a bare word such as hello, or an empty text, a string holding just
    // that text.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return Json(std::string(text));
    return parsed;
}

namespace {

std::string FormatNumber(const Json& v) {
    // Whole numbers do not pass through double, which would lose digits beyond 53 bits.
    if (v.is_number_integer()) return v.dump();
    const double d = v.get<double>();
    // Fields are floats saved as doubles: print what the float was, not its binary tail.
    const float f = static_cast<float>(d);
    // The float 0.1 is stored as 0.10000000149011612. Converting back to float changes nothing, so
    // it prints as 0.1. A double that no float matches exactly keeps its own shortest form.
    if (std::isfinite(d) && static_cast<double>(f) == d) return fmt::format("{}", f);
    return fmt::format("{}", d);
}

// top is true just for the outermost value: a lone string prints bare, while strings inside lists
// and objects are quoted, as in ["a", 1].
void Format(const Json& v, bool top, std::string& out) {
    if (v.is_string()) {
        out += top ? v.get<std::string>() : Quote(v.get<std::string>());
    } else if (v.is_number()) {
        out += FormatNumber(v);
    } else if (v.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            Format(v[i], false, out);
        }
        out += ']';
    } else if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto& [key, value] : v.items()) {
            if (!first) out += ", ";
            first = false;
            out += Quote(key) + ": ";
            Format(value, false, out);
        }
        out += '}';
    } else {
        out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

bool NumbersEqual(const Json& a, const Json& b) {
    if (a.is_number_integer() && b.is_number_integer()) {
        // long double holds every 64-bit whole number exactly.
        return a.get<long double>() == b.get<long double>();
    }
    const double x = a.get<double>(), y = b.get<double>();
    // The tolerance grows with the larger value but never falls below 1e-6. 1000 and 1000.0005
    // differ by 0.0005, within about 0.001, and count as equal; near zero the limit is absolute.
    const double scale = std::max({1.0, std::fabs(x), std::fabs(y)});
    return std::fabs(x - y) <= 1e-6 * scale;
}

// Strict, without tolerance, so Compare asks NumbersEqual first.
bool NumberLess(const Json& a, const Json& b) {
    if (a.is_number_integer() && b.is_number_integer())
        return a.get<long double>() < b.get<long double>();
    return a.get<double>() < b.get<double>();
}

// Equality by the rules above, used for == and != and inside lists.
bool Equal(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return NumbersEqual(a, b);
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Equal(a[i], b[i])) return false;
        return true;
    }
    // Mixed kinds meet here: the number 12 equals the text 12 because both print alike. Numbers
    // inside objects are also compared as printed, without the tolerance that list elements get.
    return FormatValue(a) == FormatValue(b);
}

}  // namespace

std::string Quote(const std::string& text) {
    // The replace handler matters because the default one throws on bytes that are not UTF-8, and
    // this function also builds error messages.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string FormatValue(const Json& value) {
    std::string out;
    Format(value, true, out);
    return out;
}

std::optional<CompareOp> ParseOp(std::string_view t) {
    if (t == "==") return CompareOp::Equal;
    if (t == "!=") return CompareOp::NotEqual;
    if (t == "<") return CompareOp::Less;
    if (t == "<=") return CompareOp::LessEqual;
    if (t == ">") return CompareOp::Greater;
    if (t == ">=") return CompareOp::GreaterEqual;
    return std::nullopt;
}

const char* OpText(CompareOp op) {
    switch (op) {
        case CompareOp::Equal:
            return "==";
        case CompareOp::NotEqual:
            return "!=";
        case CompareOp::Less:
            return "<";
        case CompareOp::LessEqual:
            return "<=";
        case CompareOp::Greater:
            return ">";
        case CompareOp::GreaterEqual:
            return ">=";
    }
    return "?";
}

Comparison Compare(const Json& actual, CompareOp op, const Json& expected) {
    if (op == CompareOp::Equal) return {Equal(actual, expected), {}};
    if (op == CompareOp::NotEqual) return {!Equal(actual, expected), {}};
    if (!actual.is_number() || !expected.is_number())
        return {false, fmt::format("'{}' compares numbers, not {} and {}", OpText(op),
                                   Quote(FormatValue(actual)), Quote(FormatValue(expected)))};
    const bool eq = NumbersEqual(actual, expected);
    // Near-equal values are neither less nor greater: 1.0000001 < 1.0000002 is false, while <= and
    // >= both hold.
    const bool less = !eq && NumberLess(actual, expected);
    switch (op) {
        case CompareOp::Less:
            return {less, {}};
        case CompareOp::LessEqual:
            return {eq || less, {}};
        case CompareOp::Greater:
            return {!eq && !less, {}};
        case CompareOp::GreaterEqual:
            return {!less, {}};
        default:
            return {false, {}};
    }
}

std::optional<long long> ParseInteger(std::string_view text) {
    long long v = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes a minus sign but no plus, so the plus is stepped over here.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, v);
    // Rejects a number too large for long long through ec, trailing characters such as the x in
    // "12x" through end, and a text with no digits.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return v;
}

std::optional<double> ParseNumber(std::string_view text) {
    // from_chars for doubles needs libc++ 17; strtod reads the same forms here.
    std::string s(text);
    // strtod would skip leading blanks by itself, so they are refused beforehand.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod also accepts "inf" and "nan" and turns "1e999" into infinity; the finite test refuses
    // all three.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace cafe::app

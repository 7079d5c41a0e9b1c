// The script language's own rules: where comments start, how values are read and printed,
// and how expectations compare.
#include "app/script_syntax.hpp"

#include <gtest/gtest.h>

namespace cafe::app {
namespace {

// Copies each word into its own string, so the result compares directly with a list of literals.
// When `code` is given, it receives the part of the line SplitLine reports as code.
std::vector<std::string> WordsOf(std::string_view line, std::string* code = nullptr) {
    std::string_view c;
    std::vector<std::string> out;
    for (const Word& w : SplitLine(line, c)) out.emplace_back(w.text);
    if (code) *code = std::string(c);
    return out;
}

// At the start of a line a # opens a comment even when text follows it directly, while later in
// the line #boxA is an ordinary word. Quotes do not join words, but they do protect a lone #: "x #
// y" comes out as three words.
TEST(ScriptLine, HashStartsACommentOnlyAtLineStartOrAsAWord) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"# a whole comment", {}},
        {"   #indented comment", {}},
        {"get #boxA GameObject.name", {"get", "#boxA", "GameObject.name"}},
        {"frames 10   # let it settle", {"frames", "10"}},
        {"frames 10 #", {"frames", "10"}},
        {"set #a GameObject.name \"x # y\"", {"set", "#a", "GameObject.name", "\"x", "#", "y\""}},
        {"set #a GameObject.name a#b", {"set", "#a", "GameObject.name", "a#b"}},
        {"\tframes\t2\r", {"frames", "2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WordsOf(c.line), c.words) << c.line;
}

TEST(ScriptLine, RestOfLineKeepsInnerSpacingAndDropsTheComment) {
    std::string_view code;
    auto words = SplitLine("set #b GameObject.name  Box   Two  # renamed", code);
    // Stops the test here on a wrong count, as words[3] below would otherwise read past the end.
    ASSERT_EQ(words.size(), 5u);
    // The offset counts into `code`: "Box" starts at 24, after 22 characters and two spaces.
    // Taking the rest from there keeps the three inner spaces that joining the words would lose.
    EXPECT_EQ(code.substr(words[3].offset), "Box   Two");
}

TEST(ScriptValue, JsonWhenItParsesElseTheTextAsWritten) {
    EXPECT_EQ(ParseValue("3"), Json(3));
    EXPECT_EQ(ParseValue("-2.5"), Json(-2.5));
    EXPECT_EQ(ParseValue("true"), Json(true));
    EXPECT_EQ(ParseValue("[1, 2, 3]"), Json::array({1, 2, 3}));
    EXPECT_EQ(ParseValue("\"a # b\""), Json("a # b"));
    EXPECT_EQ(ParseValue("Box Two"), Json("Box Two"));
    // Starts with a valid number, but the whole text has to parse, so it stays text instead of
    // becoming 3.
    EXPECT_EQ(ParseValue("3 apples"), Json("3 apples"));
    EXPECT_EQ(ParseValue("#boxA"), Json("#boxA"));
    EXPECT_EQ(ParseValue(""), Json(""));
}

TEST(ScriptValue, FloatsPrintAsTheFloatTheyWere) {
    // Widened to double, 0.1f is about 0.10000000149. A value that is exactly a float prints with
    // the shortest digits that give that float back.
    EXPECT_EQ(FormatValue(Json(static_cast<double>(0.1f))), "0.1");
    EXPECT_EQ(FormatValue(Json(static_cast<double>(-2.0f))), "-2");
    EXPECT_EQ(FormatValue(Json(1.0 / 3.0)), "0.3333333333333333");  // a double stays one
    EXPECT_EQ(FormatValue(Json::array({static_cast<double>(0.5f), 2, static_cast<double>(0.3f)})),
              "[0.5, 2, 0.3]");
    // Text on its own prints bare, while text inside a list keeps its quotes, as the next check
    // shows.
    EXPECT_EQ(FormatValue(Json("plain text")), "plain text");
    EXPECT_EQ(FormatValue(Json::array({"a b"})), "[\"a b\"]");
    EXPECT_EQ(FormatValue(Json()), "null");
}

TEST(ScriptValue, TextThatIsNotUtf8StillPrints) {
    // The byte FF never occurs in UTF-8, so it is replaced by U+FFFD, whose three bytes are EF BF
    // BD.
    EXPECT_EQ(Quote(std::string("a\xff")), "\"a\xEF\xBF\xBD\"");
    // C3 opens a two-byte sequence that is cut off here; inside a list it must not throw either.
    EXPECT_NO_THROW(FormatValue(Json::array({std::string("\xc3")})));
}

struct CompareCase {
    Json actual;
    const char* op;
    Json expected;
    bool holds;
};

// 16777217 is 2^24 + 1, which a float rounds to 16777216, so comparing as floats would call the
// two equal. The unsigned case sets 2^64 - 1 against 2^63 - 1; cast to a signed type, the first
// would become -1 and lose.
TEST(ScriptCompare, NumbersCompareExactlyWhenWholeAndToFloatPrecisionOtherwise) {
    const CompareCase cases[] = {
        {Json(static_cast<double>(0.3f)), "==", Json(0.3), true},  // a float field against its text
        {Json(1.0000001), "==", Json(1), true},                    // within float precision
        {Json(1.001), "==", Json(1), false},
        {Json(16777217), "==", Json(16777216), false},  // whole numbers beyond a float
        {Json(16777217), ">", Json(16777216), true},
        {Json(static_cast<std::uint64_t>(18446744073709551615ull)), ">",
         Json(9223372036854775807ll), true},
        {Json(-2), "<", Json(-1.5), true},
        {Json(2), "<=", Json(2.0000001), true},
        {Json(2.0000001), "<", Json(2), false},  // equal, so not less
        {Json(2.0000001), ">=", Json(2), true},
        {Json(5), "!=", Json(5), false},
        {Json(0), "==", Json(1e-7), true},  // small values: absolute
        {Json(0), "==", Json(1e-5), false},
    };
    for (const CompareCase& c : cases) {
        Comparison r = Compare(c.actual, *ParseOp(c.op), c.expected);
        // Checked apart from `holds`, because a comparison that failed with an error could
        // otherwise pass as a plain false.
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.holds, c.holds) << c.actual << " " << c.op << " " << c.expected;
    }
}

// Lists go element by element with the number tolerance, so 0.5000001 matches 0.5 although their
// texts differ. Lists of different lengths are unequal.
TEST(ScriptCompare, OtherValuesCompareByTheirPrintedText) {
    const CompareCase cases[] = {
        {Json("BoxA"), "==", Json("BoxA"), true},
        {Json("BoxA"), "!=", Json("BoxB"), true},
        {Json(true), "==", Json("true"), true},  // a text "true" prints the same
        {Json(), "==", Json(), true},            // an empty reference
        {Json("#boxA"), "==", Json("#boxA"), true},
        {Json::array({-2.0, 0.5000001, 0}), "==", Json::array({-2, 0.5, 0}),
         true},  // lists by element
        {Json::array({1, 2}), "==", Json::array({1, 2, 3}), false},
        {Json("3"), "==", Json(3), true},
    };
    for (const CompareCase& c : cases) {
        Comparison r = Compare(c.actual, *ParseOp(c.op), c.expected);
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.holds, c.holds) << c.actual << " " << c.op << " " << c.expected;
    }
}

// "BoxA" sorts before "BoxB", yet "<" does not hold: text is never ordered, and the error tells
// this apart from an ordinary false.
TEST(ScriptCompare, OrderingAnythingButNumbersIsAnError) {
    for (const char* op : {"<", "<=", ">", ">="}) {
        Comparison r = Compare(Json("BoxA"), *ParseOp(op), Json("BoxB"));
        EXPECT_FALSE(r.holds);
        EXPECT_NE(r.error.find("compares numbers"), std::string::npos) << op;
    }
    // An unknown operator gives an empty optional, so callers must check it before dereferencing.
    EXPECT_FALSE(ParseOp("=<").has_value());
    EXPECT_FALSE(ParseOp("=").has_value());
}

TEST(ScriptNumbers, OnlyWholeTextsParse) {
    EXPECT_EQ(ParseInteger("12"), 12);
    EXPECT_EQ(ParseInteger("-7"), -7);
    EXPECT_EQ(ParseInteger("+7"), 7);
    EXPECT_FALSE(ParseInteger("12x"));
    EXPECT_FALSE(ParseInteger(""));
    EXPECT_FALSE(ParseInteger("1.5"));
    // About 10^20, beyond any 64-bit integer; it is refused rather than clamped to the largest
    // value.
    EXPECT_FALSE(ParseInteger("99999999999999999999"));
    EXPECT_EQ(ParseNumber("0.25"), 0.25);
    EXPECT_EQ(ParseNumber("-3"), -3.0);
    // The C library's strtod would accept nan, inf and a leading space, and would stop quietly
    // before a trailing one; all of these are refused here.
    EXPECT_FALSE(ParseNumber("nan"));
    EXPECT_FALSE(ParseNumber("inf"));
    EXPECT_FALSE(ParseNumber(" 1"));
    EXPECT_FALSE(ParseNumber("1 "));
    EXPECT_FALSE(ParseNumber(""));
}

}  // namespace
}  // namespace cafe::app

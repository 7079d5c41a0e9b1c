/*
 * Parses one XML string in a single recursive-descent pass and returns a tree of XmlNode, throwing
 * at the first rule the text breaks. ParseXml puts a Reader on the caller's string and runs
 * Document, which hands the root to Element, and Element calls itself for nested elements. The
 * methods share one cursor, i_, that only moves forward. Element is entered with the cursor on its
 * '<' and leaves it just past its last '>', while Chars stops on the ending character and leaves
 * it for its caller.
 */
#include "tests/e2e/xml_tree.hpp"

#include <cctype>

namespace cafe_test {

namespace {

// Reads one document and keeps no copy of the text, so the string must outlive the Reader.
class Reader {
  public:
    explicit Reader(const std::string& text) : s_(text) {}

    std::unique_ptr<XmlNode> Document() {
        Misc();
        if (Starts("<!DOCTYPE")) {
            Skip(">");
            Misc();
        }
        if (!Starts("<")) Fail("no root element");
        auto root = Element();
        Misc();
        // Anything left here, such as a second root, is refused.
        if (i_ != s_.size()) Fail("text after the root element");
        return root;
    }

  private:
    // The offset is where the cursor stands now, often the start of the construct that failed and
    // not its end.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("at offset " + std::to_string(i_) + ": " + what);
    }
    // With the cursor at the very end, compare sees an empty piece and gives false, so callers
    // need no bounds check first.
    bool Starts(const char* word) const {
        return s_.compare(i_, std::char_traits<char>::length(word), word) == 0;
    }
    void Skip(const std::string& end) {
        const std::size_t at = s_.find(end, i_);
        if (at == std::string::npos) Fail("no '" + end + "' to end what began here");
        i_ = at + end.size();
    }
    // The cast matters: bytes above 127 may be negative as plain char, which isspace must not be
    // given.
    void Spaces() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    // Spaces, comments and processing instructions between elements.
    void Misc() {
        for (;;) {
            Spaces();
            if (Starts("<!--")) {
                Skip("-->");
            } else if (Starts("<?")) {
                Skip("?>");
            } else {
                return;
            }
        }
    }
    std::string Name() {
        const std::size_t begin = i_;
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) ||
                                  s_[i_] == '-' || s_[i_] == '_' || s_[i_] == ':' || s_[i_] == '.'))
            ++i_;
        if (i_ == begin) Fail("a name was expected");
        return s_.substr(begin, i_ - begin);
    }
    // Text up to the next '<' (or the quote that ends an attribute), entities read.
    std::string Chars(char stop) {
        std::string out;
        // Running out of text also ends the loop without an error, so both callers check for the
        // end afterwards.
        while (i_ < s_.size() && s_[i_] != stop) {
            const char c = s_[i_];
            // Reached only inside attribute values: in element text '<' is the stop character and
            // ends the loop first.
            if (c == '<') Fail("a bare '<'");
            if (c != '&') {
                out += c;
                ++i_;
                continue;
            }
            const std::size_t end = s_.find(';', i_);
            // The limit keeps a stray '&' from pairing with a semicolon far away in the text.
            if (end == std::string::npos || end - i_ > 10) Fail("a bare '&'");
            // For "&lt;" at offset 5, end is 8 and this takes two characters from 6: "lt".
            const std::string entity = s_.substr(i_ + 1, end - i_ - 1);
            if (entity == "amp")
                out += '&';
            else if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "quot")
                out += '"';
            else if (entity == "apos")
                out += '\'';
            else if (entity.size() > 1 && entity[0] == '#' &&
                     entity.find_first_not_of("0123456789", 1) == std::string::npos)
                out += static_cast<char>(std::stoi(entity.substr(1)) & 0x7f);
            else
                Fail("unknown entity &" + entity + ";");
            i_ = end + 1;
        }
        return out;
    }
    std::unique_ptr<XmlNode> Element() {
        ++i_;  // '<'
        auto node = std::make_unique<XmlNode>();
        node->name = Name();
        for (;;) {
            const std::size_t before = i_;
            Spaces();
            if (Starts("/>")) {
                i_ += 2;
                return node;
            }
            if (Starts(">")) {
                ++i_;
                break;
            }
            // Checked after both tag endings, so <br/> needs no space but a="1"b="2" fails.
            if (i_ == before)
                Fail("a space was expected before an attribute of <" + node->name + ">");
            const std::string key = Name();
            Spaces();
            if (!Starts("=")) Fail("attribute '" + key + "' has no value");
            ++i_;
            Spaces();
            if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\''))
                Fail("attribute '" + key + "' is not quoted");
            const char quote = s_[i_++];
            // Only the opening kind of quote ends the value; the other kind may stand inside it.
            std::string value = Chars(quote);
            if (i_ >= s_.size()) Fail("attribute '" + key + "' is not closed");
            ++i_;
            // emplace keeps the first value and reports false for a repeated key.
            if (!node->attributes.emplace(key, std::move(value)).second)
                Fail("attribute '" + key + "' twice on <" + node->name + ">");
        }
        for (;;) {
            // Pieces of text around children are joined: <p>a<b>x</b>c</p> gives p the text "ac",
            // and "x" goes to b.
            node->text += Chars('<');
            if (i_ >= s_.size()) Fail("<" + node->name + "> is never closed");
            if (Starts("<!--")) {
                Skip("-->");
            } else if (Starts("</")) {
                i_ += 2;
                const std::string closing = Name();
                if (closing != node->name)
                    Fail("<" + node->name + "> closed by </" + closing + ">");
                Spaces();
                if (!Starts(">")) Fail("</" + closing + " is not ended by '>'");
                ++i_;
                return node;
            } else {
                node->children.push_back(Element());
            }
        }
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

}  // namespace

// The temporary Reader lives until this statement ends; the tree holds its own strings and may
// outlive the text.
std::unique_ptr<XmlNode> ParseXml(const std::string& text) { return Reader(text).Document(); }

}  // namespace cafe_test

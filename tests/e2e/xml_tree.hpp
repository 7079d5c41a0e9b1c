#pragma once
// A strict little XML reader for the tests of generated pages: it accepts a doctype and
// comments, and refuses what a browser's XML parser would refuse (an element closed by the
// wrong tag or not at all, an unquoted or repeated attribute, a bare '<' or '&' in text, an
// unknown entity, text after the root). Enough to check an HTML page written as XML with its
// inline SVG, and to walk it.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cafe_test {

struct XmlNode {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<XmlNode>> children;
    std::string text;  // the text directly inside, entities read

    std::string Attribute(const std::string& key) const {
        const auto it = attributes.find(key);
        return it == attributes.end() ? std::string() : it->second;
    }
    bool HasClass(const std::string& c) const {
        const std::string all = " " + Attribute("class") + " ";
        return all.find(" " + c + " ") != std::string::npos;
    }
    // Every element below (not this one) for which `keep` holds, in document order.
    template <class F>
    void Find(F keep, std::vector<const XmlNode*>& out) const {
        for (const auto& child : children) {
            if (keep(*child)) out.push_back(child.get());
            child->Find(keep, out);
        }
    }
    std::vector<const XmlNode*> WithClass(const std::string& c) const {
        std::vector<const XmlNode*> out;
        Find([&c](const XmlNode& n) { return n.HasClass(c); }, out);
        return out;
    }
    std::vector<const XmlNode*> Named(const std::string& n) const {
        std::vector<const XmlNode*> out;
        Find([&n](const XmlNode& x) { return x.name == n; }, out);
        return out;
    }
    // The text of this element and everything in it.
    std::string AllText() const {
        std::string out = text;
        for (const auto& child : children) out += child->AllText();
        return out;
    }
};

// Throws std::runtime_error naming the offset and what was wrong.
std::unique_ptr<XmlNode> ParseXml(const std::string& text);

}  // namespace cafe_test

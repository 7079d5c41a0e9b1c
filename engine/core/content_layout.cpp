#include "engine/core/content_layout.hpp"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "engine/core/registry.hpp"

namespace engine {

namespace {

// Keeps the keys in the order they were written, as the authors put "id" and "name" first.
using Doc = nlohmann::ordered_json;

constexpr std::size_t kWidth = 100;

bool HoldsObject(const Doc& v) {
    if (v.is_object()) return true;
    if (v.is_array())
        for (auto& e : v)
            if (HoldsObject(e)) return true;
    return false;
}

std::string Key(const std::string& key) { return Doc(key).dump() + ": "; }

// The value on one line: `{ "a": 1 }`, `[1, 2]`, `[ { "type": "Canvas" } ]`.
std::string OneLine(const Doc& v) {
    if (v.is_object()) {
        if (v.empty()) return "{}";
        std::string s = "{ ";
        bool first = true;
        for (auto& [k, x] : v.items()) {
            if (!first) s += ", ";
            first = false;
            s += Key(k) + OneLine(x);
        }
        return s + " }";
    }
    if (v.is_array()) {
        if (v.empty()) return "[]";
        bool spaced = false;
        for (auto& e : v) spaced = spaced || e.is_object();
        std::string s = spaced ? "[ " : "[";
        bool first = true;
        for (auto& e : v) {
            if (!first) s += ", ";
            first = false;
            s += OneLine(e);
        }
        return s + (spaced ? " ]" : "]");
    }
    return v.dump();
}

class Layout {
  public:
    std::string out;

    // Writes `v` where the line already holds Column() characters; `tail` characters (a comma,
    // closing brackets) will follow it on its last line.
    void Value(const Doc& v, std::size_t indent, std::size_t tail, bool top = false) {
        if (!top) {
            std::string line = OneLine(v);
            if (!v.is_structured() || v.empty() || Column() + line.size() + tail <= kWidth) {
                out += line;
                return;
            }
        }
        if (v.is_object())
            Object(v, indent, tail, top);
        else
            Array(v, indent, tail);
    }

  private:
    std::size_t Column() const {
        auto nl = out.rfind('\n');
        return nl == std::string::npos ? out.size() : out.size() - nl - 1;
    }
    void NewLine(std::size_t indent) {
        out += '\n';
        out.append(indent, ' ');
    }

    // Plain fields flow after `{ ` and wrap; a field holding objects (components, children,
    // `set`) starts its own line. An object that opens with such a field, and the file's own
    // object, put their braces on lines of their own.
    void Object(const Doc& v, std::size_t indent, std::size_t tail, bool top) {
        std::vector<std::pair<std::string, const Doc*>> members;
        for (auto& [k, x] : v.items()) members.emplace_back(k, &x);
        const bool alone = top || HoldsObject(*members.front().second);
        out += alone ? "{" : "{ ";
        bool flowing = false;  // the line takes further plain fields
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto& [key, value] = members[i];
            const bool last = i + 1 == members.size();
            const std::size_t after = last ? (alone ? 0 : tail + 2) : 1;
            const bool block = HoldsObject(*value);
            if (i == 0 && !alone) {
                // right after "{ "
            } else if (!block && flowing &&
                       Column() + 1 + Key(key).size() + OneLine(*value).size() + after <= kWidth) {
                out += ' ';
            } else {
                NewLine(indent + 2);
            }
            out += Key(key);
            Value(*value, indent + 2, after);
            flowing = !block;
            if (!last) out += ',';
        }
        if (alone) {
            NewLine(indent);
            out += '}';
        } else {
            out += " }";
        }
    }

    // Numbers and texts fill lines; a list holding objects or lists puts one on each line.
    void Array(const Doc& v, std::size_t indent, std::size_t tail) {
        bool plain = true;
        for (auto& e : v) plain = plain && !e.is_structured();
        out += '[';
        if (plain) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                const bool last = i + 1 == v.size();
                std::string s = v[i].dump();
                if (i > 0) {
                    if (Column() + 1 + s.size() + (last ? tail + 1 : 1) <= kWidth)
                        out += ' ';
                    else
                        NewLine(indent + 2);
                }
                out += s;
                if (!last) out += ',';
            }
            out += ']';
            return;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            const bool last = i + 1 == v.size();
            NewLine(indent + 2);
            Value(v[i], indent + 2, last ? 0 : 1);
            if (!last) out += ',';
        }
        NewLine(indent);
        out += ']';
    }
};

// Parses `text`, refusing an object that has the same key twice.
Doc Parse(std::string_view text, const std::string& label) {
    struct Keys {
        std::set<std::string> seen;
        std::string where;  // the key that holds this object
    };
    std::vector<Keys> open;
    std::string lastKey;
    auto check = [&](int, Doc::parse_event_t event, Doc& parsed) {
        switch (event) {
            case Doc::parse_event_t::object_start:
                open.push_back({{}, lastKey});
                lastKey.clear();
                break;
            case Doc::parse_event_t::object_end:
                lastKey = open.back().where;
                open.pop_back();
                break;
            case Doc::parse_event_t::key:
                lastKey = parsed.get<std::string>();
                if (!open.empty() && !open.back().seen.insert(lastKey).second)
                    throw ContentError(label + ": the key '" + lastKey + "' appears twice in " +
                                       (open.back().where.empty()
                                            ? std::string("one object")
                                            : "the object under '" + open.back().where + "'"));
                break;
            default:
                break;
        }
        return true;
    };
    try {
        return Doc::parse(text.begin(), text.end(), check);
    } catch (const Doc::exception& e) {
        throw ContentError(label + ": not valid JSON: " + e.what());
    }
}

}  // namespace

std::string LayOutContent(std::string_view text, const std::string& label) {
    Doc doc = Parse(text, label);
    Layout layout;
    try {
        layout.Value(doc, 0, 0, doc.is_object() && !doc.empty());
    } catch (const Doc::exception& e) {
        throw ContentError(label + ": cannot be written out: " + e.what());
    }
    return layout.out + "\n";
}

}  // namespace engine

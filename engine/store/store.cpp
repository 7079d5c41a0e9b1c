/*
 * Turns stored values into type names and text, and builds the typed getters on the virtual Read,
 * so each store supplies only the untyped lookup.
 */
#include "engine/store/store.hpp"

#include <fmt/format.h>

namespace engine {

const char* StoreTypeName(const StoreValue& value) {
    // The case numbers follow the order of alternatives in StoreValue; reordering the variant
    // would silently mislabel values.
    switch (value.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "string";
    }
}

std::string StoreValueText(const StoreValue& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) return fmt::format("{}", *f);
    return std::get<std::string>(value);
}

int Store::GetInt(const std::string& key, int def) {
    auto value = Read(key);
    const int* i = value ? std::get_if<int>(&*value) : nullptr;
    return i ? *i : def;
}

float Store::GetFloat(const std::string& key, float def) {
    auto value = Read(key);
    // No conversion happens: after SetInt(key, 3), GetFloat(key, 1) returns 1, not 3.
    const float* f = value ? std::get_if<float>(&*value) : nullptr;
    return f ? *f : def;
}

std::string Store::GetString(const std::string& key, const std::string& def) {
    auto value = Read(key);
    std::string* s = value ? std::get_if<std::string>(&*value) : nullptr;
    if (!s) return def;
    // Moves from the local optional; returning *s would copy the string.
    return std::move(*s);
}

}  // namespace engine

#pragma once
// The JSON value of scene files, script values and authored method arguments.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

using Json = nlohmann::json;

// A short excerpt of a value for messages: at most a few levels and about 80 characters,
// whatever the size or depth of the value.
std::string Excerpt(const Json& value);

// Numbers read from content, scripts and method arguments, only when they fit: a whole
// number (an integer, or a real with nothing after the point) from `min` to `max`; a real
// that a float (or a double) holds. Empty for anything else, never a narrowed value.
std::optional<std::int64_t> WholeNumber(const Json& v, std::int64_t min, std::int64_t max);
std::optional<float> FloatNumber(const Json& v);
std::optional<double> DoubleNumber(const Json& v);
// Whether `v` is a number with nothing after the point (of any size).
bool IsWhole(const Json& v);

}  // namespace engine

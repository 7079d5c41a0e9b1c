#include "engine/core/json.hpp"

#include <cmath>
#include <limits>

namespace engine {

namespace {
constexpr std::size_t kExcerptLength = 80;
constexpr int kExcerptDepth = 3;
constexpr std::size_t kExcerptItems = 4;

// A cut text may end inside a character: never throw on that.
std::string Dump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Writes at most `kExcerptDepth` levels and stops once `out` is long enough, so neither
// the depth nor the size of the value decides how much work this is.
void Write(const Json& v, int depth, std::string& out) {
    if (out.size() > kExcerptLength) return;
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        out += Dump(Json(s.size() > kExcerptLength ? s.substr(0, kExcerptLength) : s));
        return;
    }
    if (!v.is_structured()) {
        out += Dump(v);
        return;
    }
    const bool array = v.is_array();
    out += array ? '[' : '{';
    if (depth >= kExcerptDepth) {
        if (!v.empty()) out += "...";
    } else {
        std::size_t n = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++n) {
            if (n) out += ", ";
            if (n == kExcerptItems || out.size() > kExcerptLength) {
                out += "...";
                break;
            }
            if (!array) out += Dump(Json(it.key())) + ": ";
            Write(*it, depth + 1, out);
        }
    }
    out += array ? ']' : '}';
}
}  // namespace

std::string Excerpt(const Json& value) {
    std::string out;
    Write(value, 0, out);
    if (out.size() > kExcerptLength + 3) out = out.substr(0, kExcerptLength) + "...";
    return out;
}

bool IsWhole(const Json& v) {
    if (v.is_number_integer()) return true;
    if (!v.is_number_float()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && std::floor(d) == d;
}

std::optional<std::int64_t> WholeNumber(const Json& v, std::int64_t min, std::int64_t max) {
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (max < 0 || u > static_cast<std::uint64_t>(max)) return std::nullopt;
        const auto n = static_cast<std::int64_t>(u);
        if (n < min) return std::nullopt;
        return n;
    }
    if (v.is_number_integer()) {
        const std::int64_t n = v.get<std::int64_t>();
        if (n < min || n > max) return std::nullopt;
        return n;
    }
    if (!IsWhole(v)) return std::nullopt;
    // Compared as doubles before the cast: a cast of a real out of range is undefined.
    const double d = v.get<double>();
    if (d < static_cast<double>(min) || d > static_cast<double>(max)) return std::nullopt;
    if (d >= 9223372036854775807.0) return std::nullopt;  // max rounded up to 2^63
    return static_cast<std::int64_t>(d);
}

std::optional<double> DoubleNumber(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<float> FloatNumber(const Json& v) {
    const std::optional<double> d = DoubleNumber(v);
    if (!d || std::fabs(*d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*d);
}

}  // namespace engine

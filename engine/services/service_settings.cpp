/*
 * Builds the service settings in layers: defaults, the caller's analytics file, services.json in
 * the save folder, then environment variables, with later layers winning. One table links each
 * setting's JSON name and variable to its member, and both sources look settings up there. The
 * setters return an empty string on success or the reason for refusing a value, which leaves the
 * setting as it was. Problems are collected and printed by Load, and never stop it.
 */
#include "engine/services/service_settings.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "engine/core/json.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

using Member = std::variant<std::string ServiceSettings::*, bool ServiceSettings::*,
                            int ServiceSettings::*, double ServiceSettings::*>;

// `name` is the key in the JSON file and `variable` the environment variable. `notNegative` is
// read only for settings of type double, so setting it on an int has no effect.
struct Field {
    const char* name;
    const char* variable;
    Member member;
    bool notNegative = false;
};

// A row here is what makes a setting readable from both sources. Its member must have one of the
// four types in Member, which also decides how values are checked.
const Field kFields[] = {
    {"ads", "CAFE_ADS", &ServiceSettings::ads},
    {"progressAnalytics", "CAFE_PROGRESS_ANALYTICS", &ServiceSettings::progressAnalytics},
    {"eventAnalytics", "CAFE_EVENT_ANALYTICS", &ServiceSettings::eventAnalytics},
    {"review", "CAFE_REVIEW", &ServiceSettings::review},
    {"haptics", "CAFE_HAPTICS", &ServiceSettings::haptics},
    {"adAppKey", "CAFE_AD_APP_KEY", &ServiceSettings::adAppKey},
    {"adNetworkName", "CAFE_AD_NETWORK", &ServiceSettings::adNetworkName},
    {"adsAvailable", "CAFE_ADS_AVAILABLE", &ServiceSettings::adsAvailable},
    {"adVideoSeconds", "CAFE_AD_VIDEO_SECONDS", &ServiceSettings::adVideoSeconds, true},
    {"bannerLoadSeconds", "CAFE_AD_BANNER_SECONDS", &ServiceSettings::bannerLoadSeconds, true},
    {"adRewardName", "CAFE_AD_REWARD_NAME", &ServiceSettings::adRewardName},
    {"adRewardAmount", "CAFE_AD_REWARD_AMOUNT", &ServiceSettings::adRewardAmount},
    {"adImpressionRevenue", "CAFE_AD_REVENUE", &ServiceSettings::adImpressionRevenue, true},
    {"analyticsFile", "CAFE_ANALYTICS_FILE", &ServiceSettings::analyticsFile},
    {"reviewAvailable", "CAFE_REVIEW_AVAILABLE", &ServiceSettings::reviewAvailable},
};

// Sets the field from a JSON value; the problem in words when the value does not fit.
std::string SetFromJson(ServiceSettings& s, const Field& f, const nlohmann::json& v) {
    // The visit calls the lambda with the member pointer the row holds, and T is the type of that
    // setting. `if constexpr` compiles only the branch for T, as the assignments in the others
    // might not fit it. Each branch checks before it assigns.
    return std::visit(
        [&](auto member) -> std::string {
            using T = std::remove_reference_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (!v.is_string()) return "must be a string";
                s.*member = v.get<std::string>();
            } else if constexpr (std::is_same_v<T, bool>) {
                // JSON values are not converted: 1 or "true" in quotes is refused here, although
                // both words are accepted from the environment.
                if (!v.is_boolean()) return "must be true or false";
                s.*member = v.get<bool>();
            } else if constexpr (std::is_same_v<T, int>) {
                // 18446744073709551615 is not read as -1.
                const std::optional<std::int64_t> n =
                    v.is_number_integer() ? WholeNumber(v, INT32_MIN, INT32_MAX) : std::nullopt;
                // A number written as 2.0 is stored as a float, so it is refused as well as 2.5.
                if (!n) return "must be a whole number";
                s.*member = static_cast<int>(*n);
            } else {
                // Whole numbers pass too, so 5 is read as 5.0.
                if (!v.is_number()) return "must be a number";
                if (f.notNegative && v.get<double>() < 0) return "must not be negative";
                s.*member = v.get<double>();
            }
            return {};
        },
        f.member);
}

// The same checks for a value that arrives as text, which must be used up entirely: "12abc" is
// refused rather than read as 12.
std::string SetFromText(ServiceSettings& s, const Field& f, const std::string& text) {
    return std::visit(
        [&](auto member) -> std::string {
            using T = std::remove_reference_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                s.*member = text;
            } else if constexpr (std::is_same_v<T, bool>) {
                // Exact lower-case words only; "TRUE" is refused.
                if (text == "1" || text == "true" || text == "yes" || text == "on")
                    s.*member = true;
                else if (text == "0" || text == "false" || text == "no" || text == "off")
                    s.*member = false;
                else
                    return "must be true or false";
            } else if constexpr (std::is_same_v<T, int>) {
                char* end = nullptr;
                // strtol reports overflow through errno and does not clear it on success, so an
                // old error would otherwise refuse a good number.
                errno = 0;
                const long v = std::strtol(text.c_str(), &end, 10);
                // The range test matters where long has 64 bits: 3000000000 is read without an
                // error there but does not fit the int.
                if (text.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX)
                    return "must be a whole number";
                s.*member = static_cast<int>(v);
            } else {
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                // strtod accepts "inf" and "nan" and turns 1e999 into infinity; the finite test
                // refuses all three.
                if (text.empty() || *end || !std::isfinite(v)) return "must be a number";
                if (f.notNegative && v < 0) return "must not be negative";
                s.*member = v;
            }
            return {};
        },
        f.member);
}

}  // namespace

std::vector<std::string> ServiceSettings::ApplyFile(const fs::path& file) {
    std::vector<std::string> problems;
    std::ifstream in(file);
    if (!in) return {fmt::format("{}: cannot be read", file.string())};
    // With exceptions turned off, a syntax error gives a discarded value, tested next, instead of
    // throwing.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return {fmt::format("{}: is not valid JSON", file.string())};
    if (!j.is_object())
        return {fmt::format("{}: must hold one JSON object of settings", file.string())};
    // Settings are applied one by one, so an unknown or bad one is reported while the others still
    // take effect.
    for (const auto& [name, value] : j.items()) {
        const Field* field = nullptr;
        for (const Field& f : kFields)
            if (name == f.name) field = &f;
        if (!field) {
            problems.push_back(fmt::format("{}: unknown field '{}'", file.string(), name));
            continue;
        }
        if (std::string why = SetFromJson(*this, *field, value); !why.empty())
            problems.push_back(
                fmt::format("{}: field '{}' {}, not {}", file.string(), name, why, Excerpt(value)));
    }
    return problems;
}

std::vector<std::string> ServiceSettings::ApplyEnvironment() {
    std::vector<std::string> problems;
    for (const Field& f : kFields) {
        const char* text = std::getenv(f.variable);
        // An unset variable leaves the setting alone, but one set to nothing is applied: it
        // empties a text setting and is a problem for a number or a boolean.
        if (!text) continue;
        // For example, CAFE_ADS_AVAILABLE=maybe gives "CAFE_ADS_AVAILABLE: must be true or false,
        // not 'maybe'".
        if (std::string why = SetFromText(*this, f, text); !why.empty())
            problems.push_back(fmt::format("{}: {}, not '{}'", f.variable, why, text));
    }
    return problems;
}

ServiceSettings ServiceSettings::Load(const fs::path& saveFolder,
                                      const std::string& analyticsFile) {
    ServiceSettings s;
    // Set first so that the file and the environment can replace it.
    s.analyticsFile = analyticsFile;
    std::vector<std::string> problems;
    const fs::path file = saveFolder / "services.json";
    std::error_code ec;
    // Having no file is normal and not reported. With the error code, a path that cannot be
    // examined counts as absent instead of throwing.
    if (fs::exists(file, ec)) problems = s.ApplyFile(file);
    // Applied after the file: with adVideoSeconds 30 in the file and CAFE_AD_VIDEO_SECONDS=5, the
    // result is 5.
    for (std::string& p : s.ApplyEnvironment()) problems.push_back(std::move(p));
    for (const std::string& p : problems) std::fprintf(stderr, "services: %s\n", p.c_str());
    // Done last so that a path from any layer is resolved against the save folder, not the working
    // directory. An empty path must stay empty, since it means no file; joining it would give the
    // folder itself.
    if (!s.analyticsFile.empty() && fs::path(s.analyticsFile).is_relative())
        s.analyticsFile = (saveFolder / s.analyticsFile).string();
    return s;
}

}  // namespace engine

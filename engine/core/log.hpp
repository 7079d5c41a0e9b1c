#pragma once
// The developer console: diagnostic lines on standard error, also kept for tests.
#include <fmt/format.h>

#include <string>
#include <vector>

namespace engine::Log {

void Line(const std::string& text);
void Warning(const std::string& text);
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
    Line(fmt::format(f, std::forward<A>(a)...));
}
// Console lines go to standard error only while this is set (off in tests and sim).
void SetEcho(bool echo);
// The last lines written (at most a few hundred), for tests.
const std::vector<std::string>& Recent();
void ClearRecent();

}  // namespace engine::Log

/*
 * Passes each console line into a bounded history and, while echo is on, to standard error.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <deque>

namespace engine::Log {

namespace {
bool echo = true;
std::vector<std::string>& recent() {
    static std::vector<std::string> lines;
    return lines;
}
constexpr std::size_t kKeep = 512;
}  // namespace

void Line(const std::string& text) {
    auto& r = recent();
    // Drops the oldest 256 lines once 512 are held, so trimming is occasional rather than done on
    // every line.
    if (r.size() >= kKeep) r.erase(r.begin(), r.begin() + kKeep / 2);
    r.push_back(text);
    if (echo) std::fprintf(stderr, "%s\n", text.c_str());
}

void Warning(const std::string& text) { Line("warning: " + text); }
void SetEcho(bool value) { echo = value; }
const std::vector<std::string>& Recent() { return recent(); }
void ClearRecent() { recent().clear(); }

}  // namespace engine::Log

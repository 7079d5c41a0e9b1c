/*
 * Works out position, size and colour of each speck directly from its age, with no step from one
 * frame to the next. MakeSpecks numbers the burst from 0 and the steady emission after it; Add
 * hashes that number with the seed, so a speck keeps its direction from frame to frame.
 */
#include "render/particle_specks.hpp"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float Unit(std::uint32_t& state) {
    state = Mix(state + 0x9e3779b9U);
    // The top 24 bits fit a float exactly, so the result stays below 1: at most 16777215 /
    // 16777216.
    return float(state >> 8) / float(1U << 24);
}

// Mostly outward and upward, as a small burst from a station looks.
glm::vec3 Direction(std::uint32_t seed) {
    std::uint32_t s = seed;
    const float around = Unit(s) * 6.2831853f;
    const float up = 0.25f + 0.75f * Unit(s);
    const float side = std::sqrt(std::max(0.0f, 1.0f - up * up));
    return {std::cos(around) * side, up, std::sin(around) * side};
}

void Add(const SpeckSource& src, std::uint32_t index, float age, std::vector<Particle>& out) {
    if (age < 0 || age >= src.startLifetime) return;
    const float life = age / src.startLifetime;
    const glm::vec3 dir = Direction(Mix(src.seed * 0x45d9f3bU + index));
    glm::vec3 p = src.origin + dir * (src.startSpeed * age);
    p.y -= 0.5f * 9.81f * src.gravityModifier * age * age;
    Particle speck;
    speck.position = p;
    speck.size = src.startSize * (1.0f - 0.5f * life);
    speck.color = src.color;
    // Full until 60% of the life, then linear to zero: at life 0.8 the factor is 0.2 / 0.4 = 0.5.
    speck.color.a *= life < 0.6f ? 1.0f : (1.0f - life) / 0.4f;
    out.push_back(speck);
}

}  // namespace

void MakeSpecks(const SpeckSource& src, std::vector<Particle>& out) {
    // Written as negated comparisons so that NaN is turned away too.
    if (!(src.startLifetime > 0) || !(src.time >= 0)) return;
    const std::size_t first = out.size();
    const int burst = std::clamp(src.burstCount, 0, kMaxSpecks);
    for (int i = 0; i < burst; ++i) Add(src, std::uint32_t(i), src.time, out);

    if (src.rateOverTime > 0) {
        // Emission runs to the end of the play; a stopped looping effect sends no more.
        float end = src.loop ? (src.playing ? src.time : -1.0f) : std::max(0.0f, src.duration);
        end = std::min(end, src.time);
        const float gap = 1.0f / src.rateOverTime;
        // Only specks born within one lifetime of now can still be out.
        const float from = std::max(0.0f, src.time - src.startLifetime);
        // With rate 4, lifetime 0.5 and time 2, the gap is 0.25 and `from` 1.5, so k runs from 6
        // to 8. Speck 6 is exactly 0.5 old and Add drops it; 7 and 8 are drawn.
        auto k = static_cast<long long>(std::ceil(from / gap));
        for (; float(k) * gap <= end && out.size() - first < std::size_t(kMaxSpecks); ++k)
            Add(src, std::uint32_t(burst + k), src.time - float(k) * gap, out);
    }
    if (out.size() - first > std::size_t(kMaxSpecks)) out.resize(first + kMaxSpecks);
}

}  // namespace render

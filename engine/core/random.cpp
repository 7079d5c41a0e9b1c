/*
 * Draws numbers from the current engine's generator, or from a shared fallback when no engine
 * exists.
 */
#include "engine/core/random.hpp"

#include "engine/core/engine.hpp"

namespace engine {

int Random::Int(int a, int b) {
    if (b < a) std::swap(a, b);
    return std::uniform_int_distribution<int>(a, b)(gen_);
}

float Random::Float(float a, float b) {
    if (b < a) std::swap(a, b);
    // Returns without drawing, so the generator's sequence does not advance.
    if (a == b) return a;
    // Closed interval: draw on [a, b] by mapping 53-bit integers.
    double u = static_cast<double>(gen_() >> 11) / static_cast<double>((1ull << 53) - 1);
    return static_cast<float>(a + (b - a) * u);
}

Random& Random::Get() {
    static Random fallback;
    Engine* e = Engine::TryCurrent();
    return e ? e->random() : fallback;
}

int Random::Range(int a, int bExclusive) {
    // An empty or reversed range yields a, again without a draw; otherwise Range(0, 3) gives 0, 1
    // or 2.
    if (bExclusive <= a) return a;
    return Get().Int(a, bExclusive - 1);
}

float Random::Range(float a, float b) { return Get().Float(a, b); }

}  // namespace engine

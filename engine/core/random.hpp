#pragma once
// The engine's one random generator: runs are repeatable for a given seed.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void Seed(std::uint64_t seed) { gen_.seed(seed); }
    // Uniform over [a, b], both ends included.
    int Int(int a, int b);
    // Uniform over [a, b].
    float Float(float a, float b);
    // Uniform over [0, 1].
    float Value() { return Float(0, 1); }
    std::mt19937_64& generator() { return gen_; }

    // The current engine's generator.
    static Random& Get();
    // The engine's half-open integer draw [a, b) (kept for callers that need it).
    static int Range(int a, int bExclusive);
    static float Range(float a, float b);

  private:
    std::mt19937_64 gen_;
};

}  // namespace engine

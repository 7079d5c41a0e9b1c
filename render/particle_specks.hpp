#pragma once
// The specks of one particle effect at one moment, worked out from its authored values and
// how long it has been playing: the effect keeps no specks of its own, so each frame draws
// them afresh. Every speck flies out from the effect's origin in a direction of its own
// (fixed by the effect, the play and the speck's number), slows under gravity if asked, and
// shrinks and fades toward the end of its life.
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "render/draw_list.hpp"

namespace render {

struct SpeckSource {
    glm::vec3 origin{0.0f};
    glm::vec4 color{1.0f};
    float time = 0;  // seconds since the current (or last) play began
    bool playing = false;
    bool loop = false;
    float duration = 1;  // of emission, when not looping
    int burstCount = 12;
    float rateOverTime = 0;
    float startSpeed = 2;
    float startSize = 0.15f;
    float startLifetime = 0.6f;
    float gravityModifier = 0;
    std::uint32_t seed = 0;  // tells one effect's play from another's
};

// At most this many specks are drawn for one effect.
inline constexpr int kMaxSpecks = 400;

void MakeSpecks(const SpeckSource& source, std::vector<Particle>& out);

}  // namespace render

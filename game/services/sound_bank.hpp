#pragma once
// The cafe's own sounds, made in code the first time they are asked for and kept for the rest
// of the process: one for each cue and the quest's fanfare (about two milliseconds) and the
// calm music loop (about five), each with its cap of voices at once and its gap between
// starts. The sound manager asks for them once the first frame is drawn; a session of the
// `cafe` command makes them ahead on another thread while its scene loads.
#include <vector>

#include "engine/audio/sound.hpp"

namespace cafe::SoundBank {

inline constexpr const char* kQuestComplete = "questComplete";
inline constexpr const char* kMusic = "music";

// The short sounds; made once, then the same each call.
const std::vector<engine::Sound>& Effects();
// The music loop; made once, then the same each call.
const engine::Sound& MusicLoop();
// Makes the short sounds, and the loop, anew (what the first calls cost: the benchmark).
std::vector<engine::Sound> MakeEffects();
engine::Sound MakeMusicLoop();

}  // namespace cafe::SoundBank

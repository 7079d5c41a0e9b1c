#pragma once
// Sound: a short piece of mono audio the game made for itself (a coin's clink, the oven's
// ding, the music loop), with the limits the mixer keeps when it is asked for it often: a
// pile of thirty packs picked up is a run of clinks, not noise.
#include <string>
#include <vector>

namespace engine {

// What a sound belongs to: the player switches sounds and music on and off apart.
enum class Bus { Sounds, Music };
const char* BusName(Bus bus);

struct Sound {
    std::string name;
    std::vector<float> samples;  // mono, -1..1, at Mixer::kRate
    Bus bus = Bus::Sounds;
    float gain = 1.0f;
    int maxVoices = 4;    // voices of this sound at once, at most
    float minGap = 0.0f;  // seconds of sound between two starts of it, at least
    bool loop = false;    // plays until stopped (music)

    double seconds() const;
};

}  // namespace engine

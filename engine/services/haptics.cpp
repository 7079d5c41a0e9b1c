/*
 * Turns each impact into a list entry and a log line while enabled, and into a bare count of
 * ignored pulses while disabled.
 */
#include "engine/services/haptics.hpp"

#include "engine/core/log.hpp"

namespace engine {

const char* HapticImpactName(HapticImpact impact) {
    switch (impact) {
        case HapticImpact::Light:
            return "light";
        case HapticImpact::Medium:
            return "medium";
        case HapticImpact::Heavy:
            return "heavy";
    }
    return "?";
}

void LocalHaptics::Enable() {
    // Logged only on a change, so repeated calls leave one line.
    if (!enabled_) Log::Line("haptics: enabled");
    enabled_ = true;
}

void LocalHaptics::Disable() {
    if (enabled_) Log::Line("haptics: disabled");
    enabled_ = false;
}

void LocalHaptics::Impact(HapticImpact impact) {
    if (!enabled_) {
        ++ignored_;
        return;
    }
    // Pulses are kept in call order, without those ignored.
    pulses_.push_back(impact);
    Log::Info("haptics: {} pulse", HapticImpactName(impact));
}

}  // namespace engine

#pragma once
// The device's haptics: switched on and off, and short impact pulses of three strengths.
// LocalHaptics keeps the state and writes each pulse to the log.
#include <vector>

namespace engine {

enum class HapticImpact { Light, Medium, Heavy };
const char* HapticImpactName(HapticImpact impact);

class HapticsService {
  public:
    virtual ~HapticsService() = default;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual bool enabled() const = 0;
    // Nothing while disabled.
    virtual void Impact(HapticImpact impact) = 0;
    void Light() { Impact(HapticImpact::Light); }
    void Medium() { Impact(HapticImpact::Medium); }
    void Heavy() { Impact(HapticImpact::Heavy); }
};

class LocalHaptics : public HapticsService {
  public:
    void Enable() override;
    void Disable() override;
    bool enabled() const override { return enabled_; }
    void Impact(HapticImpact impact) override;

    const std::vector<HapticImpact>& pulses() const { return pulses_; }
    int ignored() const { return ignored_; }

  private:
    bool enabled_ = true;  // as on a device, until the game says otherwise
    std::vector<HapticImpact> pulses_;
    int ignored_ = 0;
};

}  // namespace engine

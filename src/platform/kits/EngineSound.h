#pragma once
// An engine's hum that rises with the vehicle's speed: sets the pitch and volume of a looping audio
// source from the vehicle's speed each frame, from idle at a standstill to full at top speed.

#include "platform/scene/Component.h"

namespace nr {

class AudioSource;
class VehicleController;

class EngineSound : public Component {
  public:
    VehicleController* vehicle = nullptr;
    /// The hum; the first audio source of this object when not set.
    AudioSource* source = nullptr;
    float idlePitch = 0.75f;
    float topPitch = 1.7f;
    float idleVolume = 0.25f;
    float topVolume = 0.55f;
    /// How quickly the sound follows the speed, per second (the revs lag a little).
    float response = 4;

    void start() override;
    void update() override;

    /// The share of top speed the sound stands at now, 0..1.
    float level() const { return level_; }

  private:
    float level_ = 0;
    bool reported_ = false;
};

}  // namespace nr

#pragma once
// Turns an object at a steady speed about the chosen world axes, from the angles it started with.

#include "platform/scene/Component.h"

namespace nr {

class ParticleRotation : public Behaviour {
  public:
    /// Degrees per second.
    float RotateSpeed = 10;
    bool RotateX = false;
    bool RotateY = false;
    bool RotateZ = false;
    /// The angles now, in degrees about x, y and z (taken from the object on its first frame).
    float OriAngleX = 0;
    float OriAngleY = 0;
    float OriAngleZ = 0;

    void start() override;
    void update() override;
};

}  // namespace nr

/*
 * Keeps its own running angles, seeded in start, and writes all three back each frame. They are
 * not read back from the object, so a rotation set elsewhere is overwritten at the next update.
 */
#include "fx/ParticleRotation.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void ParticleRotation::start() {
    Vec3 e = object()->eulerAngles();
    OriAngleX = e.x;
    OriAngleY = e.y;
    OriAngleZ = e.z;
}

void ParticleRotation::update() {
    // Scaled by frame time: 10 degrees a second over a 0.02 s frame adds 0.2 degrees to each
    // chosen axis.
    const float step = RotateSpeed * gameTime().deltaTime();
    if (RotateX) OriAngleX += step;
    if (RotateY) OriAngleY += step;
    if (RotateZ) OriAngleZ += step;
    object()->setEulerAngles({OriAngleX, OriAngleY, OriAngleZ});
}

}  // namespace nr

using nr::ParticleRotation;

NR_REGISTER(ParticleRotation, c) {
    c.field("RotateSpeed", &ParticleRotation::RotateSpeed);
    c.field("RotateX", &ParticleRotation::RotateX);
    c.field("RotateY", &ParticleRotation::RotateY);
    c.field("RotateZ", &ParticleRotation::RotateZ);
    c.field("OriAngleX", &ParticleRotation::OriAngleX);
    c.field("OriAngleY", &ParticleRotation::OriAngleY);
    c.field("OriAngleZ", &ParticleRotation::OriAngleZ);
}

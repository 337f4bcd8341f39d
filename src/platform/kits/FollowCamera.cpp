/*
 * Keeps its own smoothed heading and works out from it the wanted place behind and above the
 * target. The position is eased toward that place, then drawn in where something blocks the view,
 * and only then is the look direction taken, so the camera faces its look point wherever it ended
 * up.
 */
#include "platform/kits/FollowCamera.h"

#include "platform/Engine.h"
#include "platform/kits/CameraClearance.h"
#include "platform/scene/ClassBuilder.h"

#include <cmath>

namespace nr {

namespace {
float follow(float rate, float dt) {
    return rate <= 0 ? 1 : 1 - std::exp(-rate * dt);
}
}  // namespace

void FollowCamera::onEnable() {
    // Lets the next late update snap again, if snapping is on.
    placed_ = false;
}

void FollowCamera::lateUpdate() {
    if (!target || target->destroyed()) return;
    const float dt = gameTime().deltaTime();
    Vec3 f = target->forward();
    // A target facing straight up or down has no heading, so the last one is kept.
    float targetYaw = f.x * f.x + f.z * f.z > 1e-6f ? std::atan2(f.x, f.z) * kRad2Deg : yaw_;
    const bool snap = !placed_ && snapOnEnable;
    if (snap) {
        yaw_ = targetYaw;
    } else {
        // From 350 to 10 this gives 20, not -340.
        float d = std::remainder(targetYaw - yaw_, 360.0f);  // the short way round
        yaw_ += d * follow(rotationDamping, dt);
    }
    const Vec3 base = target->position();
    const Vec3 want =
        base - Quat::axisAngle(Vec3::up(), yaw_) * Vec3::forward() * distance + Vec3{0, height, 0};
    Vec3 pos = snap ? want : lerp(object()->position(), want, follow(positionDamping, dt));
    placed_ = true;
    const Vec3 lookAt = base + Vec3{0, lookHeight, 0};
    // The drawn-in place is what the next frame eases from, so the camera glides back out once the
    // way is clear.
    if (keepOutOfWalls) pos = clearCameraPlace(target, lookAt, pos);
    const Vec3 look = lookAt - pos;
    object()->setPositionAndRotation(
        pos, look.sqrLength() > 1e-8f ? Quat::lookRotation(look.normalized()) : object()->rotation());
}

NR_REGISTER(FollowCamera, c) {
    c.field("target", &FollowCamera::target);
    c.field("distance", &FollowCamera::distance);
    c.field("height", &FollowCamera::height);
    c.field("lookHeight", &FollowCamera::lookHeight);
    c.field("positionDamping", &FollowCamera::positionDamping);
    c.field("rotationDamping", &FollowCamera::rotationDamping);
    c.field("snapOnEnable", &FollowCamera::snapOnEnable);
    c.field("keepOutOfWalls", &FollowCamera::keepOutOfWalls);
    c.op("setTarget", &FollowCamera::setTarget);
}

}  // namespace nr

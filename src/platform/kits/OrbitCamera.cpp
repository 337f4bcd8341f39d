/*
 * Turns input into a yaw and pitch each late step, then places the rig behind the focus point on
 * that view line, nearer where a wall is in the way. The angles last from frame to frame, and
 * enabling resets the private state that decides how the first placement is made.
 */
#include "platform/kits/OrbitCamera.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/CameraClearance.h"
#include "platform/scene/ClassBuilder.h"

#include <algorithm>
#include <cmath>

namespace nr {

void OrbitCamera::onEnable() {
    placed_ = false;
    // A negative value means no distance has been shown yet, so the next step takes the clear
    // distance at once instead of easing out to it.
    shown_ = -1;
}

void OrbitCamera::lateUpdate() {
    if (!target || target->destroyed()) return;
    const float dt = gameTime().unscaledDeltaTime();  // looking around still works while paused
    if (!placed_ && startBehindTarget) {
        Vec3 f = target->forward();
        // The angle runs from +z towards +x, so a target facing +x gives 90. One facing straight
        // up or down has no heading, and the old yaw stays.
        if (f.x * f.x + f.z * f.z > 1e-6f) yaw = std::atan2(f.x, f.z) * kRad2Deg;
    }
    // Set even without startBehindTarget, so neither switching that option on later nor changing
    // the target swings the view before the next enabling.
    placed_ = true;

    const Input& in = Engine::current().input();
    float dx = 0, dy = 0;
    if (!in.pointerOnWidget()) {  // a drag on the joystick or a button is not a look
        dx += in.getAxis(dragAxisX) * dragSpeed;
        dy += in.getAxis(dragAxisY) * dragSpeed;
    }
    // The stick is a rate and is scaled by the frame time: full stick for 0.02 s turns 120 * 0.02
    // = 2.4 degrees. A drag counts per unit of axis and is not scaled.
    if (!stickAxisX.empty()) dx += in.getAxis(stickAxisX) * stickSpeed * dt;
    if (!stickAxisY.empty()) dy += in.getAxis(stickAxisY) * stickSpeed * dt;
    yaw = std::fmod(yaw + dx, 360.0f);
    // The clamp needs minPitch to be no greater than maxPitch.
    pitch = std::clamp(pitch + (invertY ? dy : -dy), minPitch, maxPitch);

    const Quat rot = Quat::euler(pitch, yaw, 0);
    const Vec3 focus = target->position() + targetOffset;
    float at = distance;
    if (keepOutOfWalls) {
        const Vec3 back = rot * Vec3::forward() * -1.0f;
        // Only the length of the clear way is used. If it grows from 2 m to 6 m, the next 0.02 s
        // step shows 2 + 8 * 0.02 = 2.16 m.
        const float clear = (clearCameraPlace(target, focus, focus + back * distance) - focus).length();
        // In at once, out again gently: a post passing by does not make the view jump back and forth.
        if (shown_ < 0 || clear < shown_)
            shown_ = clear;
        else
            shown_ = std::min(clear, shown_ + recoverSpeed * dt);
        at = shown_;
    }
    object()->setPositionAndRotation(focus - rot * Vec3::forward() * at, rot);
}

NR_REGISTER(OrbitCamera, c) {
    c.field("target", &OrbitCamera::target);
    c.field("targetOffset", &OrbitCamera::targetOffset);
    c.field("distance", &OrbitCamera::distance);
    c.field("yaw", &OrbitCamera::yaw);
    c.field("pitch", &OrbitCamera::pitch);
    c.field("minPitch", &OrbitCamera::minPitch);
    c.field("maxPitch", &OrbitCamera::maxPitch);
    c.field("dragSpeed", &OrbitCamera::dragSpeed);
    c.field("stickSpeed", &OrbitCamera::stickSpeed);
    c.field("dragAxisX", &OrbitCamera::dragAxisX);
    c.field("dragAxisY", &OrbitCamera::dragAxisY);
    c.field("stickAxisX", &OrbitCamera::stickAxisX);
    c.field("stickAxisY", &OrbitCamera::stickAxisY);
    c.field("invertY", &OrbitCamera::invertY);
    c.field("startBehindTarget", &OrbitCamera::startBehindTarget);
    c.field("keepOutOfWalls", &OrbitCamera::keepOutOfWalls);
    c.field("recoverSpeed", &OrbitCamera::recoverSpeed);
    c.op("setTarget", &OrbitCamera::setTarget);
}

}  // namespace nr

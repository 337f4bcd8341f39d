/*
 * Moves a camera by its distance to a target every frame, while a two-cue routine switches `right`
 * through its registered name and update reads the result.
 */
#include "story/TowerCam.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

namespace {
constexpr Cue kSwing[] = {
    cue::setField(2.2, "right", 1),
    cue::setField(7.9, "right", 0),
};
}  // namespace

void TowerCam::start() {
    startCoroutine("swing");
}

Routine TowerCam::swing() {
    return run(kSwing);
}

void TowerCam::update() {
    if (!alive(target)) {
        if (!reported_) reportMissing(*this, "target");
        reported_ = true;
        return;
    }
    SceneObject& cam = *object();
    const float dt = gameTime().deltaTime();
    // Approach wins over the slide: beyond 5 units the camera flies in even with `right` on, 0.16
    // units in a 0.02 s frame.
    if (distance(cam.position(), target->position()) > kNear)
        cam.translate(Vec3::forward() * (kForwardSpeed * dt), Space::Self);
    else if (right)
        cam.translate(Vec3::right() * (kSideSpeed * dt), Space::Self);
    // Aiming after the move turns the camera's own axes, so the next forward step leads to the
    // target and sideways steps curve round it.
    cam.lookAt(target->position());
}

}  // namespace nr

using nr::TowerCam;

NR_REGISTER(TowerCam, c) {
    c.field("target", &TowerCam::target);
    c.field("right", &TowerCam::right);
    c.op("swing", &TowerCam::swing);
}

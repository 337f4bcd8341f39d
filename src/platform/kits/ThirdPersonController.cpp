/*
 * Turns two input axes into a character's walk. Each frame, update maps the axes onto the flat
 * directions of the view camera, picks a speed, adds the fall, makes one controller move, and then
 * turns the object and informs the animator. It relies on start having found the controller and
 * does nothing without one. The fall speed, the camera found and the time of the next search carry
 * over between frames.
 */
#include "platform/kits/ThirdPersonController.h"

#include "platform/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/look/Camera.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {

// A grounded character still presses down a little, so the next move finds the ground again.
constexpr float kGroundedFallSpeed = 1;
// How often an unset view camera is looked for again when the one found stops running.
constexpr double kViewSearchPeriod = 0.5;
constexpr float kRadToDeg = 57.29577951f;

bool usable(const SceneObject* o) {
    return o && !o->destroyed() && o->activeInHierarchy();
}

// Brings an angle into -180..180, so that a difference of headings means the short way round: 350
// becomes -10. fmod keeps the sign, hence the correction: -190 gives -10, then 350, then 170.
float wrapDegrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

}  // namespace

void ThirdPersonController::start() {
    controller_ = object()->getComponent<CharacterController>();
    if (!controller_)
        logError("ThirdPersonController on {}: the object has no CharacterController to move",
                 object()->path());
    if (!animator) animator = object()->getComponentInChildren<Animator>(true);
}

// No update follows to report the stop, so the animator is told here; otherwise it would keep the
// last walking speed. Clearing the fall speed keeps an interrupted fall from continuing at the
// next enabling.
void ThirdPersonController::onDisable() {
    speed = 0;
    running = false;
    fallSpeed_ = 0;
    sendToAnimator();
}

SceneObject* ThirdPersonController::view() {
    // A camera set by hand is used even while its object is inactive; one found by searching must
    // be active.
    if (viewCamera && !viewCamera->destroyed()) return viewCamera;
    if (usable(foundView_)) return foundView_;
    // Scans the scene, so not every frame: a city holds thousands of objects.
    double now = gameTime().unscaledTime();
    // Until the next search is due the caller gets null, and viewBasis falls back to the world
    // axes. Unscaled time keeps the wait the same when game time is slowed.
    if (now < nextViewSearch_) return nullptr;
    nextViewSearch_ = now + kViewSearchPeriod;
    foundView_ = nullptr;
    Scene& scene = *object()->scene();
    for (SceneObject* o : scene.findAllWithTag("MainCamera"))
        if (usable(o) && o->getComponent<Camera>()) return foundView_ = o;
    if (Camera* c = Camera::drawing(scene)) foundView_ = c->object();
    return foundView_;
}

void ThirdPersonController::viewBasis(Vec3& forward, Vec3& right) {
    SceneObject* v = view();
    Vec3 f = v ? v->forward() : Vec3::forward();
    // The test below, 0.04 squared, means a flat length under 0.2: a view within about 11.5
    // degrees of the vertical.
    f.y = 0;
    // A camera looking straight down (a map view) has its screen's up as the way ahead.
    if (v && f.sqrLength() < 0.04f) {
        f = v->up();
        f.y = 0;
    }
    if (f.sqrLength() < 1e-8f) f = Vec3::forward();
    forward = f.normalized();
    // This order of the cross product gives +x as right when forward is +z.
    right = cross(Vec3::up(), forward);
}

void ThirdPersonController::update() {
    if (!controller_ || controller_->destroyed()) return;  // named at start
    if (!controller_->running()) {
        if (!reported_)
            logWarning("ThirdPersonController on {}: its CharacterController is off, so the character stands",
                       object()->path());
        // Gives one warning for each spell of the controller being off, as the flag is cleared
        // once it runs again.
        reported_ = true;
        return;
    }
    reported_ = false;
    const float dt = gameTime().deltaTime();
    // With no game time passing, the speed, run state and facing stay as they were.
    if (dt <= 0) return;

    const Input& in = engine().input();
    Vec2 axis{in.getAxis(horizontalAxis), in.getAxis(verticalAxis)};
    // A full diagonal (1, 1) has length 1.41 and is capped at 1, so it counts no more than a
    // straight push.
    float magnitude = std::min(1.0f, std::sqrt(axis.x * axis.x + axis.y * axis.y));
    Vec3 direction;
    if (magnitude > deadZone) {
        Vec3 forward, right;
        viewBasis(forward, right);
        // Normalized, so the axes give only the direction here and the pace comes from speed
        // alone.
        direction = (right * axis.x + forward * axis.y).normalized();
        running = magnitude >= runThreshold || (!runButton.empty() && in.getButton(runButton));
        float threshold = std::max(runThreshold, 1e-3f);
        // Walking scales with the push: at 0.45 with a threshold of 0.9 it is 2 * 0.5 = 1 m/s.
        // From the threshold on, the speed jumps to runSpeed.
        speed = running ? runSpeed : walkSpeed * std::min(1.0f, magnitude / threshold);
    } else {
        running = false;
        speed = 0;
    }

    // Gravity is added on the ground too, and a positive value means downwards. From the grounded
    // cap of 1, a 0.02 s frame gives 1 + 20 * 0.02 = 1.4 m/s, a press of 0.028 m.
    fallSpeed_ += gravity * dt;
    int flags = controller_->move(direction * (speed * dt) + Vec3{0, -fallSpeed_ * dt, 0});
    grounded = (flags & kCollidedBelow) != 0 || controller_->isGrounded();
    // Without this cap the speed would keep growing while standing, and stepping off a ledge would
    // begin with a plunge.
    if (grounded) fallSpeed_ = std::min(fallSpeed_, kGroundedFallSpeed);

    // Standing still has no direction to face, so the last facing is kept.
    if (speed > 0) turnTowards(direction, dt);
    sendToAnimator();
}

void ThirdPersonController::turnTowards(Vec3 direction, float dt) {
    float target = std::atan2(direction.x, direction.z) * kRadToDeg;
    float current = object()->eulerAngles().y;
    float delta = wrapDegrees(target - current);
    // From -170 towards 170 the difference of 340 wraps to -20; at 540 degrees per second a 0.02 s
    // frame turns -10.8 of it. The clamp also stops the turn from overshooting.
    float step = std::clamp(delta, -turnSpeed * dt, turnSpeed * dt);
    // Pitch and roll are set to zero, so a tilted character comes upright as it turns.
    object()->setRotation(Quat::euler(0, current + step, 0));
}

void ThirdPersonController::sendToAnimator() {
    if (!animator || animator->destroyed()) return;
    // Checking for the parameter first lets an animator that has only one of the two, or neither,
    // be used.
    if (!speedParameter.empty() && animator->hasParameter(speedParameter))
        animator->setFloat(speedParameter, speed);
    if (!runParameter.empty() && animator->hasParameter(runParameter))
        animator->setBool(runParameter, running);
}

}  // namespace nr

using nr::ThirdPersonController;

NR_REGISTER(ThirdPersonController, c) {
    c.field("viewCamera", &ThirdPersonController::viewCamera);
    c.field("walkSpeed", &ThirdPersonController::walkSpeed);
    c.field("runSpeed", &ThirdPersonController::runSpeed);
    c.field("runThreshold", &ThirdPersonController::runThreshold);
    c.field("deadZone", &ThirdPersonController::deadZone);
    c.field("turnSpeed", &ThirdPersonController::turnSpeed);
    c.field("gravity", &ThirdPersonController::gravity);
    c.field("horizontalAxis", &ThirdPersonController::horizontalAxis);
    c.field("verticalAxis", &ThirdPersonController::verticalAxis);
    c.field("runButton", &ThirdPersonController::runButton);
    c.field("animator", &ThirdPersonController::animator);
    c.field("speedParameter", &ThirdPersonController::speedParameter);
    c.field("runParameter", &ThirdPersonController::runParameter);
    c.field("speed", &ThirdPersonController::speed);
    c.field("running", &ThirdPersonController::running);
    c.field("grounded", &ThirdPersonController::grounded);
}

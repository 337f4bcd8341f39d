/*
 * Plays the shock from one timed table that mixes ready-made cues with two local functions acting
 * on the worker's object. start launches the routine by its registered name, and the cues find
 * their objects through the registered fields, so those strings must match the registration.
 */
#include "story/TowerShockScene.h"

#include "platform/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

namespace {
// Off the tower, with a body of its own so that it falls.
void pushOff(SceneObject& worker) {
    worker.translate({0, 0, -TowerShockScene::kPushOff}, Space::World);
    // A body that is already there is kept with its settings.
    if (!worker.getComponent<Rigidbody>()) worker.addComponent<Rigidbody>();
}

// Half a turn about x mid-fall; the fall itself goes on as it was.
void turnOver(SceneObject& worker) {
    auto* body = worker.getComponent<Rigidbody>();
    // Both velocities are read before the angles are set and written back afterwards, so the turn
    // cannot alter them.
    Vec3 v = body ? body->velocity() : Vec3{};
    Vec3 w = body ? body->angularVelocity() : Vec3{};
    Vec3 e = worker.eulerAngles();
    worker.setEulerAngles({e.x + 180, e.y, e.z});
    if (body) {
        body->setVelocity(v);
        body->setAngularVelocity(w);
    }
}

// pushOff must come before turnOver, which preserves motion only if it finds a body; 0.36 s of
// fall lie between them. The hand-over follows the swap of workers by 1 s.
constexpr Cue kShock[] = {
    cue::on(9, "sparkParticles", 0),
    cue::on(9, "sparkParticles", 1),
    cue::setBool(9.175, "workerAnim", "Fall", true),
    cue::call(9.175, "workerAnim", pushOff),
    cue::call(9.535, "workerAnim", turnOver),
    cue::setBool(11.235, "workerAnim", "Fall", false),
    cue::off(11.235, "worker1"),
    cue::on(11.235, "worker2"),
    cue::handOver(12.235),
};
}  // namespace

void TowerShockScene::start() {
    // The cues wait in game time, so a time scale left at 0 would keep them from coming due.
    gameTime().setTimeScale(1);
    startCoroutine("shock");
}

Routine TowerShockScene::shock() {
    return run(kShock);
}

}  // namespace nr

using nr::TowerShockScene;

NR_REGISTER(TowerShockScene, c) {
    c.field("workerAnim", &TowerShockScene::workerAnim);
    c.field("sparkParticles", &TowerShockScene::sparkParticles);
    c.field("worker1", &TowerShockScene::worker1);
    c.field("worker2", &TowerShockScene::worker2);
    c.op("shock", &TowerShockScene::shock);
}

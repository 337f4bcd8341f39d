/*
 * Launches a copy of the rocket template on each call: sound first, then the copy at the muzzle's
 * pose, then its velocity.
 */
#include "transform/Rocketbombing.h"

#include "core/SceneRefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void Rocketbombing::onfirerocket() {
    // A missing audio source is reported but does not stop the launch.
    if (player && !player->destroyed())
        player->playOneShot(rocketsound);
    else
        reportMissing(*this, "player");
    SceneObject* muzzle = required(muzzlePoint, *this, "muzzlePoint");
    if (!muzzle) return;
    // Without a template there is nothing to copy, so the call ends here, after the sound has been
    // played.
    if (!bullet || bullet->destroyed()) {
        reportMissing(*this, "bullet");
        return;
    }
    SceneObject* rocket = instantiate(bullet->object(), muzzle->position(), muzzle->rotation());
    // The velocity follows the muzzle's forward direction. A copy whose top object has no
    // Rigidbody is still created, but gets no push.
    if (auto* body = rocket->getComponent<Rigidbody>()) body->setVelocity(muzzle->forward() * speed);
}

}  // namespace nr

using nr::Rocketbombing;

NR_REGISTER(Rocketbombing, c) {
    c.field("bullet", &Rocketbombing::bullet);
    c.field("muzzlePoint", &Rocketbombing::muzzlePoint);
    c.field("speed", &Rocketbombing::speed);
    c.field("rocketsound", &Rocketbombing::rocketsound);
    c.field("player", &Rocketbombing::player);
    c.op("onfirerocket", &Rocketbombing::onfirerocket);
}

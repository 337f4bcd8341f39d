/*
 * Fills a ring while the player stays in the trigger volume and wins the level when it is full.
 * The trigger callbacks only keep the count inside_; update() turns it into progress, and win()
 * runs once, because `rescued` ends all later updates.
 */
#include "transform/RescueSpot.h"

#include "core/SceneRefs.h"
#include "mission/TIMER.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Image.h"

#include <algorithm>

namespace nr {

namespace {
bool isPlayer(const Collider* c) {
    return c && c->object() && c->object()->compareTag("Player");
}
}  // namespace

void RescueSpot::onTriggerEnter(Collider* other) {
    // Counts colliders, not players: one with two colliders counts 2, and the ring empties only
    // after both have left.
    if (isPlayer(other)) ++inside_;
}

void RescueSpot::onTriggerExit(Collider* other) {
    if (isPlayer(other) && inside_ > 0) --inside_;
}

void RescueSpot::onDisable() {
    // With the count at 0, the next update() also empties the progress.
    inside_ = 0;
    if (!rescued) showRing(false);
}

void RescueSpot::showRing(bool shown) {
    if (ring && !ring->destroyed() && ring->object()->activeSelf() != shown) ring->object()->setActive(shown);
}

void RescueSpot::update() {
    if (rescued) return;
    if (inside_ <= 0) {
        if (progress > 0) showRing(false);
        progress = 0;
        return;
    }
    // With holdTime 2, a frame of 0.02 s adds 0.01, so about 100 frames fill the ring. The floor
    // of 0.01 prevents a division by zero.
    progress = std::min(1.0f, progress + gameTime().deltaTime() / std::max(holdTime, 0.01f));
    showRing(true);
    if (ring && !ring->destroyed()) ring->setFillAmount(progress);
    if (progress >= 1) win();
}

void RescueSpot::win() {
    rescued = true;
    showRing(false);
    TIMER::ispause = false;
    for (int i = 0; i < int(hide.size()); ++i) setActiveAt(hide, i, false, *this, "hide");
    setActiveRef(winPanel, true, *this, "winPanel");
}

}  // namespace nr

using nr::RescueSpot;

NR_REGISTER(RescueSpot, c) {
    c.field("ring", &RescueSpot::ring);
    c.field("holdTime", &RescueSpot::holdTime);
    c.field("winPanel", &RescueSpot::winPanel);
    c.field("hide", &RescueSpot::hide);
    c.field("progress", &RescueSpot::progress);
    c.field("rescued", &RescueSpot::rescued);
}

/*
 * Reports the game over to the scene's GameManager, then runs the base class's death handling,
 * which happens even without a manager.
 */
#include "combat/PlayerDead.h"

#include "combat/GameManager.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void PlayerDead::OnDead(SceneObject* killer) {
    if (GameManager* game = GameManager::inScene(*this)) game->GameOver();
    FlightOnDead::OnDead(killer);
}

}  // namespace nr

using nr::PlayerDead;

NR_REGISTER(PlayerDead, c) {
    c.base<nr::FlightOnDead>();
}

/*
 * Scores the kill on the scene's GameManager, then passes the death on to the base hook, even when
 * no manager is found.
 */
#include "combat/EnemyDead.h"

#include "combat/GameManager.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void EnemyDead::OnDead(SceneObject* killer) {
    if (GameManager* game = GameManager::inScene(*this)) game->AddScore(ScoreAdd);
    FlightOnDead::OnDead(killer);
}

}  // namespace nr

using nr::EnemyDead;

NR_REGISTER(EnemyDead, c) {
    c.base<nr::FlightOnDead>();
    c.field("ScoreAdd", &EnemyDead::ScoreAdd);
}

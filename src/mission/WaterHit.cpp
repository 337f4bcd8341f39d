#include "mission/WaterHit.h"

#include "mission/Vok52GAME_MANAGER.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void WaterHit::onTriggerEnter(Collider* other) {
    if (other && other->object() && other->object()->compareTag("Player"))
        Vok52GAME_MANAGER::isGameFail = true;
}

}  // namespace nr

using nr::WaterHit;

NR_REGISTER(WaterHit, c) {
    (void)c;
}

/*
 * Runs a coin through a cycle: the trigger hides it, adds to the class-wide counter and writes the
 * new total to the label, then a delayed coinon() makes it available again.
 */
#include "mission/coinss.h"

#include "combat/GameSetup.h"
#include "core/SceneRefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"
#include "platform/ui/Text.h"

#include <string>

namespace nr {

void coinss::onTriggerEnter(Collider* other) {
    if (!other || !other->object() || !other->object()->compareTag("Player")) return;
    // A second entry while the coin is away must not count again: two player colliders take 20 to
    // 30, not 40.
    if (hidden_) return;
    hidden_ = true;
    if (AudioSource* sound = required(audioset, *this, "audioset")) sound->play();
    setActiveRef(coins1, false, *this, "coins1");
    coin_counter += kCoinValue;
    GameSetup* setup = object()->scene()->findObjectOfType<GameSetup>();
    if (!setup)
        logError("{}: the scene has no running GameSetup to show the coins on", describe(*this));
    else if (Text* label = required(setup->coins_text, *setup, "coins_text"))
        label->text = std::to_string(coin_counter);
    // The operation is looked up by this text, so it must match the name registered below.
    invoke("coinon", kReturnSeconds);
}

void coinss::coinon() {
    hidden_ = false;
    setActiveRef(coins1, true, *this, "coins1");
}

}  // namespace nr

using nr::coinss;

NR_REGISTER(coinss, c) {
    c.field("coins1", &coinss::coins1);
    c.field("audioset", &coinss::audioset);
    // Resetting shared fields puts this back to 0, its value at registration.
    c.shared("coin_counter", &coinss::coin_counter);
    c.op("coinon", &coinss::coinon);
}

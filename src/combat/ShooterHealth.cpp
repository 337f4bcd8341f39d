/*
 * Turns the entry of a tagged hand collider into the enemy's death, provided the health bar's
 * image is at zero fill. onTriggerEnter filters the collider and hands over to EnemyHealth, which
 * is also registered as an operation.
 */
#include "combat/ShooterHealth.h"

#include "combat/EnemyShoot1.h"
#include "core/SceneRefs.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "platform/ui/Image.h"

namespace nr {

namespace {
constexpr const char* kHandTag = "PlayerHand";
}  // namespace

std::string ShooterHealth::validate() const {
    if (!HealthBar) return "field 'HealthBar': the health bar to read is not set";
    if (!HealthBar->getComponent<Image>())
        return "field 'HealthBar': '" + HealthBar->path() + "' has no Image";
    return {};
}

void ShooterHealth::onTriggerEnter(Collider* other) {
    if (!other || !other->object()->compareTag(kHandTag)) return;
    logInfo("Collider:{}", other->object()->tag());
    EnemyHealth();
}

void ShooterHealth::EnemyHealth() {
    SceneObject* bar = required(HealthBar, *this, "HealthBar");
    Image* image = bar ? bar->getComponent<Image>() : nullptr;
    if (!image) return;
    // Only an exact zero passes: a fill of 0.01 leaves the enemy alive and this component in place
    // for a later hit.
    if (image->fillAmount() != 0) return;
    if (auto* aim = object()->getComponent<EnemyShoot1>())
        aim->Die();
    else
        logError("{}: no EnemyShoot1 on the object to finish", describe(*this));
    // Runs whether or not an EnemyShoot1 was found; the earlier returns keep the component.
    destroy(this);
}

}  // namespace nr

using nr::ShooterHealth;

NR_REGISTER(ShooterHealth, c) {
    c.field("HealthBar", &ShooterHealth::HealthBar);
    c.op("EnemyHealth", &ShooterHealth::EnemyHealth);
}

/*
 * Counts frames up to an interval, then places one randomly offset and widened copy of the
 * template if the scene has room. update does the timing and the checks, countTagged measures how
 * full the scene is, and spawn restarts the count.
 */
#include "combat/Spawner.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/look/MeshRenderer.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"

namespace nr {

std::string Spawner::validate() const {
    return Objectman ? "" : "field 'Objectman': the template to copy is not set";
}

void Spawner::start() {
    if (auto* r = object()->getComponent<MeshRenderer>()) r->setEnabled(false);
}

// Walks all the scene's objects, so the template itself counts when it is active there. update
// calls this only once the interval has passed.
int Spawner::countTagged(std::string_view tag) const {
    int n = 0;
    for (const auto& o : object()->scene()->allObjects())
        if (!o->destroyed() && o->activeInHierarchy() && o->tag() == tag) ++n;
    return n;
}

void Spawner::update() {
    const int interval = timeSpawnMax > 0 ? timeSpawnMax : kDefaultInterval;
    // Held at the interval while the scene is full, so the count never runs away.
    if (timeSpawn < interval) ++timeSpawn;
    if (timeSpawn < interval) return;
    if (!alive(Objectman)) {
        if (!warned_) reportMissing(*this, "Objectman");
        // Never cleared, so a lost template is reported once and not on every frame.
        warned_ = true;
        return;
    }
    if (countTagged(Objectman->tag()) >= enemyCount) return;
    spawn();
}

void Spawner::spawn() {
    Engine& e = engine();
    const int r1 = e.randomRange(-radiun, radiun);
    const int r2 = e.randomRange(-radiun, radiun);
    const Vec3 at = object()->position() + Vec3{float(r1), kHeight, float(r2)};
    SceneObject* copy = instantiate(Objectman, at, Quat::identity());
    if (!copy) return;
    const float w = copy->localScale().x;
    copy->setLocalScale({float(e.randomRange(kWidthMin, kWidthMax)), w, w});
    // Reset only after a copy exists; when instantiate returns null the count stays full and the
    // next update tries again.
    timeSpawn = 0;
}

}  // namespace nr

using nr::Spawner;

NR_REGISTER(Spawner, c) {
    c.field("Objectman", &Spawner::Objectman);
    c.field("timeSpawnMax", &Spawner::timeSpawnMax);
    c.field("enemyCount", &Spawner::enemyCount);
    c.field("radiun", &Spawner::radiun);
}

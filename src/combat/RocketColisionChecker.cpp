/*
 * Replaces a dead object with an explosion and flying debris. show_damgaecar and onCollisionEnter
 * both pick a row of the wreck table and hand it to wreck, which spawns the effects and passes the
 * debris copy to scatter. validate walks the same table, so a new row is checked without further
 * code.
 */
#include "combat/RocketColisionChecker.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

#include <vector>

namespace nr {

/// One line of the wreck table.
struct WreckRow {
    std::string_view tag;
    // A pointer to member lets one constant table serve every instance; the object itself is read
    // through this at the time of use. The name in debrisField must match it, as messages quote
    // that name.
    SceneObject* RocketColisionChecker::*debris;
    const char* debrisField;
    std::string_view line;
    bool removed;  // destroyed; otherwise only switched off
};

namespace {

using R = RocketColisionChecker;
constexpr std::string_view kTrafficCar = "TrafficCar";

// The first match wins, so each tag should appear once. The traffic car row must stay, because
// onCollisionEnter uses its lookup without a null check.
const WreckRow kWrecks[] = {
    {"Enemy", &R::dummyCar, "dummyCar", "2", true},
    {"tank", &R::dummydroid, "dummydroid", "dets", true},
    {"tank1", &R::robotDummy, "robotDummy", "dets", true},
    {"tank2", &R::tankDummy, "tankDummy", "dets", true},
    {"tank3", &R::robotDummy, "robotDummy", "dets", true},
    {"Enemy1", &R::robotDummy, "robotDummy", "dets", true},
    {kTrafficCar, &R::dummyCar, "dummyCar", "3", false},
};

const WreckRow* rowFor(std::string_view tag) {
    for (const WreckRow& r : kWrecks)
        if (r.tag == tag) return &r;
    return nullptr;
}

}  // namespace

// Returns the first problem only, and an empty string when every reference is set. With dummyCar
// unset, the message names the "Enemy" row, the first that uses it.
std::string RocketColisionChecker::validate() const {
    if (!bulletCarExplosion) return "field 'bulletCarExplosion': the explosion of a wreck is not set";
    for (const WreckRow& r : kWrecks)
        if (!(this->*r.debris))
            return "field '" + std::string(r.debrisField) + "': the debris of a wrecked \"" +
                   std::string(r.tag) + "\" is not set";
    return {};
}

void RocketColisionChecker::start() {
    Audio& audio = engine().audio();
    for (SceneObject* t : {bulletCarExplosion, dummyCar, dummydroid, robotDummy, tankDummy})
        if (alive(t))
            for (AudioSource* s : t->getComponentsInChildren<AudioSource>(true))
                if (!s->clip.empty()) audio.clip(s->clip);
}

// Null or destroyed objects and tags without a row are ignored.
void RocketColisionChecker::show_damgaecar(SceneObject* colinfo) {
    if (!alive(colinfo)) return;
    if (const WreckRow* row = rowFor(colinfo->tag())) wreck(colinfo, *row, row->line);
}

void RocketColisionChecker::onCollisionEnter(const Collision& c) {
    // Uses the traffic car's row but logs "1" in place of the row's "3", which tells a ramming
    // from a reported wreck.
    if (alive(c.other) && c.other->compareTag(kTrafficCar)) wreck(c.other, *rowFor(kTrafficCar), "1");
}

void RocketColisionChecker::wreck(SceneObject* colinfo, const WreckRow& row, std::string_view line) {
    // The place and rotation are copied first, as the object is switched off and perhaps destroyed
    // before the debris needs them.
    const Vec3 position = colinfo->position();
    const Quat rotation = colinfo->rotation();
    // Unlike a projectile's effect, nothing else would ever remove the explosion copy.
    if (SceneObject* boom = required(bulletCarExplosion, *this, "bulletCarExplosion"))
        if (SceneObject* copy = instantiate(boom, position, Quat::identity())) destroy(copy, kExplosionLife);
    // Switched off at once, even when it is destroyed below, so it is out of the way before the
    // debris appears in the same spot.
    colinfo->setActive(false);
    logInfo("{}", line);
    if (row.removed) destroy(colinfo);
    if (SceneObject* debris = required(this->*row.debris, *this, row.debrisField))
        if (SceneObject* copy = instantiate(debris, position, rotation)) scatter(copy);
}

void RocketColisionChecker::scatter(SceneObject* debris) {
    std::vector<SceneObject*> pieces{debris};
    // Collects the whole tree, level by level, while the list grows. An index is used because
    // push_back may move the storage and break iterators. A root with two children, one of which
    // has a child, gives four pieces.
    for (size_t i = 0; i < pieces.size(); ++i)
        for (SceneObject* ch : pieces[i]->children()) pieces.push_back(ch);
    // Every piece flies on its own: loose first, then each gets its body and its push.
    for (SceneObject* p : pieces) p->setParent(nullptr, true);
    Engine& e = engine();
    for (SceneObject* p : pieces) {
        Rigidbody* body = p->getComponent<Rigidbody>();
        if (!body) body = p->addComponent<Rigidbody>();
        // A kinematic body ignores forces, so without this the push would do nothing.
        body->isKinematic = false;
        body->addForce({e.randomRange(-kDebrisSpread, kDebrisSpread), kDebrisLift,
                        e.randomRange(-kDebrisSpread, kDebrisSpread)},
                       ForceMode::Impulse);
        // The pieces no longer share a parent, so each one needs its own timed removal.
        destroy(p, kDebrisLife);
    }
}

}  // namespace nr

using nr::RocketColisionChecker;

NR_REGISTER(RocketColisionChecker, c) {
    c.field("bulletCarExplosion", &RocketColisionChecker::bulletCarExplosion);
    c.field("dummyCar", &RocketColisionChecker::dummyCar);
    c.field("dummydroid", &RocketColisionChecker::dummydroid);
    c.field("robotDummy", &RocketColisionChecker::robotDummy);
    c.field("tankDummy", &RocketColisionChecker::tankDummy);
    c.op("show_damgaecar", &RocketColisionChecker::show_damgaecar);
}

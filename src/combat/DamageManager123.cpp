/*
 * Takes hits off an object's hit points and carries out its death. onEnable sets the points by tag
 * and arms the receiver, applyDamage subtracts, and Dead tells the hooks before it removes a
 * player or passes another object to the wreck effects. The killer is held in a member between
 * applyDamage and the hooks, because Dead takes no arguments.
 */
#include "combat/DamageManager123.h"

#include "combat/FlightOnDead.h"
#include "combat/RocketColisionChecker.h"
#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace nr {

namespace {

constexpr const char* kPlayerTag = "Player";
constexpr const char* kControlsTag = "controls";

struct TagHp {
    std::string_view tag;
    int hp;
};
constexpr TagHp kHpByTag[] = {{"Player", 3000}, {"tank", 100}, {"Enemy", 100}};

/// a - b, held within int's range: no hit or heal wraps the hit points around.
int subtractSaturated(int a, int b) {
    // Computed in 64 bits, then clamped: damage of -10 at 2147483647 points leaves 2147483647.
    const int64_t r = int64_t(a) - int64_t(b);
    return int(std::clamp<int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

DamageManager123* DamageManager123::of(const SceneObject* hit) {
    return hit ? hit->getComponentInParent<DamageManager123>() : nullptr;
}

int DamageManager123::hpForTag(std::string_view tag, int current) {
    for (const TagHp& row : kHpByTag)
        if (row.tag == tag) return row.hp;
    return current;
}

void DamageManager123::onEnable() {
    // A tag in the table refills the points at each enable, so a tank left with 40 returns with
    // 100; with a tag not listed, 40 stays 40.
    HP = hpForTag(object()->tag(), HP);
    checkonetime = true;
}

void DamageManager123::applyDamage(int damage, SceneObject* killer) {
    if (HP < 0) return;
    if (!HitSound.empty()) {
        // The upper end is excluded, so 3 clips give index 0, 1 or 2.
        const std::string& clip = HitSound[size_t(engine().randomRange(0, int(HitSound.size())))];
        if (!clip.empty()) engine().audio().playClipAtPoint(clip, object()->position());
    }
    HP = subtractSaturated(HP, damage);
    if (HP <= 0 && checkonetime) {
        killer_ = killer;
        Dead();
    }
}

void DamageManager123::Dead() {
    if (object()->compareTag(kPlayerTag)) {
        tellDeathHooks();
        destroy(object(), kPlayerRemoveDelay);
        return;
    }
    // Cleared before the hooks run, so a hit dealt by a hook cannot enter Dead again through
    // applyDamage.
    checkonetime = false;
    tellDeathHooks();
    wreck();
}

void DamageManager123::tellDeathHooks() {
    // Index loop: a hook may add components to the object.
    const auto& comps = object()->components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (auto* hook = dynamic_cast<FlightOnDead*>(comps[i].get()); hook && !hook->destroyed())
            hook->OnDead(killer_);
    // Forgotten once told, so a later Dead that did not come from a hit does not name an old
    // killer.
    killer_ = nullptr;
}

void DamageManager123::wreck() {
    SceneObject* controls = object()->scene()->findWithTag(kControlsTag);
    auto* checker = controls ? controls->getComponent<RocketColisionChecker>() : nullptr;
    if (!checker) {
        // Once per scene: every later death would say the same.
        static uint64_t warnedScene = 0;
        // The serial is shared by all receivers, so the first one to fail in a scene speaks for
        // the others there.
        if (warnedScene != object()->scene()->serial())
            logError(
                "{}: no active object tagged \"{}\" with a RocketColisionChecker: dead objects stay as "
                "they are",
                describe(*this), kControlsTag);
        warnedScene = object()->scene()->serial();
        return;
    }
    checker->show_damgaecar(object());
}

}  // namespace nr

using nr::DamageManager123;

NR_REGISTER(DamageManager123, c) {
    c.field("HitSound", &DamageManager123::HitSound);
    c.field("HP", &DamageManager123::HP);
    c.op("ApplyDamage", &DamageManager123::ApplyDamage);
    c.op("Dead", &DamageManager123::Dead);
}

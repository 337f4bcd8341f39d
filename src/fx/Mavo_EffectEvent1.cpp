/*
 * Switches effects on and off and keeps them at their attach points. Two of the effects are picked
 * from lists by the stored effect number, the other two are single objects. The number is read
 * again on each use and not cached, so a newly stored one counts from the next call.
 */
#include "fx/Mavo_EffectEvent1.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"

#include <algorithm>

namespace nr {

namespace {
// Copies the position only; the effect keeps its own rotation and scale.
void follow(SceneObject* what, SceneObject* point) {
    if (alive(what) && alive(point)) what->setPosition(point->position());
}
void hide(SceneObject* o) {
    if (alive(o)) o->setActive(false);
}
}  // namespace

// With `report` the shared helper picks the index and may log; without it a silent clamp does, so
// a per-frame caller cannot flood the console. With four elements, a stored 7 clamps to 3 and a
// stored -2 to 0. The empty check has to come first: std::clamp with an upper bound of -1 is
// undefined.
SceneObject* Mavo_EffectEvent1::chosen(const std::vector<SceneObject*>& list, const char* field,
                                       bool report) const {
    if (list.empty()) return nullptr;
    const int stored = keys::read(keys::effectno);
    const int i = report ? clampStoredIndex(stored, int(list.size()), *this, field, "\"effectno\"")
                         : std::clamp(stored, 0, int(list.size()) - 1);
    return i >= 0 && alive(list[size_t(i)]) ? list[size_t(i)] : nullptr;
}

void Mavo_EffectEvent1::onEnable() {
    hide(chosen(Effect, "Effect"));
    hide(chosen(CharacterEffect, "CharacterEffect"));
    hide(AdditionalEffect);
    hide(CharacterEffect2);
}

void Mavo_EffectEvent1::ActivateEffect() {
    if (SceneObject* e = chosen(Effect, "Effect")) e->setActive(true);
}

void Mavo_EffectEvent1::ActivateAdditionalEffect() {
    setActiveRef(AdditionalEffect, true, *this, "AdditionalEffect");
}

void Mavo_EffectEvent1::ActivateCharacterEffect() {
    if (SceneObject* e = chosen(CharacterEffect, "CharacterEffect")) e->setActive(true);
}

void Mavo_EffectEvent1::ActivateCharacterEffect2() {
    setActiveRef(CharacterEffect2, true, *this, "CharacterEffect2");
}

// Effects are moved whether or not they are active, so a hidden one is already near its point when
// an activate operation shows it.
void Mavo_EffectEvent1::lateUpdate() {
    // The number was checked when the effect was shown; every frame it is only brought into the list.
    if (AttachPoint) follow(chosen(Effect, "Effect", false), AttachPoint);
    follow(AdditionalEffect, AdditionalEffectAttachPoint);
    if (CharacterAttachPoint) follow(chosen(CharacterEffect, "CharacterEffect", false), CharacterAttachPoint);
    follow(CharacterEffect2, CharacterAttachPoint2);
}

}  // namespace nr

using nr::Mavo_EffectEvent1;

NR_REGISTER(Mavo_EffectEvent1, c) {
    c.field("CharacterEffect", &Mavo_EffectEvent1::CharacterEffect);
    c.field("CharacterAttachPoint", &Mavo_EffectEvent1::CharacterAttachPoint);
    c.field("CharacterEffect2", &Mavo_EffectEvent1::CharacterEffect2);
    c.field("CharacterAttachPoint2", &Mavo_EffectEvent1::CharacterAttachPoint2);
    c.field("Effect", &Mavo_EffectEvent1::Effect);
    c.field("AttachPoint", &Mavo_EffectEvent1::AttachPoint);
    c.field("AdditionalEffect", &Mavo_EffectEvent1::AdditionalEffect);
    c.field("AdditionalEffectAttachPoint", &Mavo_EffectEvent1::AdditionalEffectAttachPoint);
    c.op("ActivateEffect", &Mavo_EffectEvent1::ActivateEffect);
    c.op("ActivateAdditionalEffect", &Mavo_EffectEvent1::ActivateAdditionalEffect);
    c.op("ActivateCharacterEffect", &Mavo_EffectEvent1::ActivateCharacterEffect);
    c.op("ActivateCharacterEffect2", &Mavo_EffectEvent1::ActivateCharacterEffect2);
}

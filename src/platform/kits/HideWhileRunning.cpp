/*
 * On enabling, flips the listed objects that are not yet in the wanted state and remembers them;
 * on disabling, flips back just those. An object that was already hidden beforehand therefore
 * stays hidden afterwards.
 */
#include "platform/kits/HideWhileRunning.h"

#include "platform/scene/ClassBuilder.h"

namespace nr {

namespace {
bool live(const SceneObject* o) {
    return o && !o->destroyed();
}
}  // namespace

void HideWhileRunning::onEnable() {
    hidden_.clear();
    shown_.clear();
    for (SceneObject* o : hide)
        if (live(o) && o->activeSelf()) {
            o->setActive(false);
            hidden_.push_back(o);
        }
    for (SceneObject* o : show)
        if (live(o) && !o->activeSelf()) {
            o->setActive(true);
            shown_.push_back(o);
        }
}

void HideWhileRunning::onDisable() {
    // Objects may have been destroyed in the meantime, so each is checked again.
    for (SceneObject* o : hidden_)
        if (live(o)) o->setActive(true);
    for (SceneObject* o : shown_)
        if (live(o)) o->setActive(false);
    hidden_.clear();
    shown_.clear();
}

NR_REGISTER(HideWhileRunning, c) {
    c.field("hide", &HideWhileRunning::hide);
    c.field("show", &HideWhileRunning::show);
}

}  // namespace nr

/*
 * Finds the renderer at start, then each frame copies the positions of the living targets into
 * both its own fields and the material. The four targets share one loop over a small table, so a
 * further target needs its fields and one more row.
 */
#include "fx/SC_EffectControl.h"

#include "core/SceneRefs.h"
#include "platform/look/MeshRenderer.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void SC_EffectControl::start() {
    rend = object()->getComponent<MeshRenderer>();
    if (!rend) {
        logError("{}: this object has no MeshRenderer whose material could follow the targets",
                 describe(*this));
        return;
    }
    mat = &rend->material();
}

void SC_EffectControl::update() {
    // Also covers a start that found no renderer, so `mat` is not touched in that case.
    if (!rend || rend->destroyed()) return;
    mat = &rend->material();  // the renderer's material list may have moved since the first frame
    // `position` is a reference, so writing through a const Slot still updates the matching
    // TargetPosition field.
    struct Slot {
        SceneObject* target;
        Vec3& position;
        const char* flag;
        const char* vector;
    };
    const Slot slots[] = {{Target, TargetPosition, "_Activate_Target", "_target"},
                          {Target2, TargetPosition2, "_Activate_Target_2", "_target2"},
                          {Target3, TargetPosition3, "_Activate_Target_3", "_target3"},
                          {Target4, TargetPosition4, "_Activate_Target_4", "_target4"}};
    for (const Slot& s : slots) {
        // A target that is unset or destroyed is skipped, and the material keeps the flag and
        // position last written for it.
        if (!alive(s.target)) continue;
        mat->setFloat(s.flag, 1);
        s.position = s.target->position();
        mat->setVector(s.vector, {s.position.x, s.position.y, s.position.z, 0});
    }
}

}  // namespace nr

using nr::SC_EffectControl;

NR_REGISTER(SC_EffectControl, c) {
    c.field("rend", &SC_EffectControl::rend);
    c.field("Target", &SC_EffectControl::Target);
    c.field("TargetPosition", &SC_EffectControl::TargetPosition);
    c.field("Target2", &SC_EffectControl::Target2);
    c.field("TargetPosition2", &SC_EffectControl::TargetPosition2);
    c.field("Target3", &SC_EffectControl::Target3);
    c.field("TargetPosition3", &SC_EffectControl::TargetPosition3);
    c.field("Target4", &SC_EffectControl::Target4);
    c.field("TargetPosition4", &SC_EffectControl::TargetPosition4);
}

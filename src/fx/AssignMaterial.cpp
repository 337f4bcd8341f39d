/*
 * Puts one name from `materials` into two texture slots of the renderer's material at start, and
 * blackens both colours for one robot.
 */
#include "fx/AssignMaterial.h"

#include "core/SceneRefs.h"
#include "frontend/Robot_Selected.h"
#include "platform/look/MeshRenderer.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void AssignMaterial::start() {
    auto* renderer = object()->getComponent<MeshRenderer>();
    if (!renderer) {
        logError("{}: this object has no MeshRenderer to dress", describe(*this));
        return;
    }
    int i = clampStoredIndex(Robot_Selected::c_no, int(materials.size()), *this, "materials",
                             "Robot_Selected.c_no");
    if (i < 0) return;
    Material& m = renderer->material();
    m.enableKeyword("_EMISSION");
    m.setTexture("_MainTex", materials[size_t(i)]);
    m.setTexture("_EmissionMap", materials[size_t(i)]);
    // This tests the stored robot number itself, not the index `i` brought into the list, so the
    // black look depends on the robot and not on which texture it ended up with.
    if (Robot_Selected::c_no == kDarkRobot) {
        m.setColor("_Color", Color::black());
        m.setColor("_EmissionColor", Color::black());
    }
}

}  // namespace nr

using nr::AssignMaterial;

NR_REGISTER(AssignMaterial, c) {
    c.field("materials", &AssignMaterial::materials);
}

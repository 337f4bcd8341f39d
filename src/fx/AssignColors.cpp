/*
 * Tints one material slot at start with the element of `colors` that a static garage choice points
 * to. The slot is checked first, then the index; if either check fails, the material keeps its
 * colour and `mat` is not set.
 */
#include "fx/AssignColors.h"

#include "core/SceneRefs.h"
#include "frontend/Bike_Selection.h"
#include "platform/look/MeshRenderer.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

namespace nr {

void AssignColors::start() {
    auto* renderer = object()->getComponent<MeshRenderer>();
    if (!renderer || matIndex < 0 || matIndex >= renderer->materialCount()) {
        logError("{}: no material {} on a MeshRenderer of this object to colour", describe(*this), matIndex);
        return;
    }
    int i =
        clampStoredIndex(Bike_Selection::b_no, int(colors.size()), *this, "colors", "Bike_Selection.b_no");
    if (i < 0) return;
    mat = &renderer->materialAt(matIndex);
    mat->color = colors[size_t(i)];
}

}  // namespace nr

using nr::AssignColors;

NR_REGISTER(AssignColors, c) {
    c.field("colors", &AssignColors::colors);
    c.field("matIndex", &AssignColors::matIndex);
}

/*
 * Switches one referenced panel on or off through two operations registered by name, handing over
 * itself and the field's name each time.
 */
#include "frontend/PanelOpener.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void PanelOpener::Open() {
    setActiveRef(panel, true, *this, "panel");
}

void PanelOpener::Close() {
    setActiveRef(panel, false, *this, "panel");
}

}  // namespace nr

using nr::PanelOpener;

NR_REGISTER(PanelOpener, c) {
    c.field("panel", &PanelOpener::panel);
    c.op("Open", &PanelOpener::Open);
    c.op("Close", &PanelOpener::Close);
}

/*
 * Draws the crosshair in the middle of the screen while a cockpit camera is active, checking the
 * cameras anew on each GUI pass.
 */
#include "platform/kits/HudIndicator.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Gui.h"

namespace nr {

bool HudIndicator::inCockpit() const {
    for (SceneObject* c : cockpitCameras)
        if (c && !c->destroyed() && c->activeInHierarchy()) return true;
    return false;
}

void HudIndicator::onGUI() {
    if (crosshair.empty() || !inCockpit()) return;
    Gui& gui = Engine::current().gui();
    float s = crosshairSize;
    // The rectangle is placed by its corner: 1920 wide with size 48 gives x = 960 - 24 = 936.
    gui.texture(
        {float(gui.screenWidth()) * 0.5f - s * 0.5f, float(gui.screenHeight()) * 0.5f - s * 0.5f, s, s},
        crosshair);
}

NR_REGISTER(HudIndicator, c) {
    c.field("cockpitCameras", &HudIndicator::cockpitCameras);
    c.field("crosshair", &HudIndicator::crosshair);
    c.field("crosshairSize", &HudIndicator::crosshairSize);
}

}  // namespace nr

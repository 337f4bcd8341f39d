/*
 * Averages the unscaled frame time, flips visibility on a key press and draws the result as text.
 * The averaging goes on while hidden, so the figure has already settled when it is shown.
 */
#include "fx/FPSDisplay.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Gui.h"

#include <cstdio>

namespace nr {

void FPSDisplay::update() {
    Engine& e = Engine::current();
    // Closes a tenth of the gap each frame: from 0.020 s, a 0.010 s frame gives 0.019 s.
    deltaTime += (e.time().unscaledDeltaTime() - deltaTime) * kSmoothing;
    if (!toggleKey.empty() && e.input().getKeyDown(toggleKey)) shown = !shown;
}

std::string FPSDisplay::caption() const {
    char text[48];
    // A zero frame time prints 0 fps instead of dividing by zero.
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", double(deltaTime) * 1000,
                  deltaTime > 0 ? 1.0 / double(deltaTime) : 0.0);
    return text;
}

void FPSDisplay::onGUI() {
    if (!shown) return;
    Gui& gui = Engine::current().gui();
    const int w = gui.screenWidth(), h = gui.screenHeight();
    gui.setAlignment(TextAnchor::UpperLeft);
    gui.setFontSize(h * 10 / 100);
    gui.setColor({0, 0, 0.5f, 1});
    gui.label({0, 0, float(w), float(h * 2 / 100)}, caption());
}

}  // namespace nr

using nr::FPSDisplay;

NR_REGISTER(FPSDisplay, c) {
    c.field("deltaTime", &FPSDisplay::deltaTime);
    c.field("shown", &FPSDisplay::shown);
    c.field("toggleKey", &FPSDisplay::toggleKey);
}

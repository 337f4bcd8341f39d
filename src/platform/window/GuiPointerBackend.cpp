#include "platform/window/GuiPointerBackend.h"

#include "platform/input/Input.h"

namespace nr {

void GuiPointerBackend::beginFrame(int screenWidth, int screenHeight) {
    // The GUI screen is stretched over the window, so the pointer is stretched back.
    const PointerState& p = input_.pointer();
    Vec2 screen = input_.screenSize();
    pointer_ = {screen.x > 0 ? p.position.x * float(screenWidth) / screen.x : 0,
                screen.y > 0 ? p.position.y * float(screenHeight) / screen.y : 0};
    if (!p.pressed && !p.wentUp) armed_ = false;
}

bool GuiPointerBackend::button(const GuiItem& item) {
    const PointerState& p = input_.pointer();
    if (p.wentDown && item.rect.contains(pointer_) && !input_.pointerOnWidget()) {
        armed_ = true;
        armedCaption_ = item.text;
        armedRect_ = item.rect;
        return false;
    }
    // The same button (by caption and place: the GUI is redrawn every frame) is let go on.
    if (!p.wentUp || !armed_ || item.text != armedCaption_ || !(item.rect == armedRect_)) return false;
    armed_ = false;
    return item.rect.contains(pointer_);
}

}  // namespace nr

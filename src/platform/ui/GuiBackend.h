#pragma once
// Where the immediate-mode GUI goes besides its own record: the window plugs a drawing backend in
// here. Headless there is none, and the record is all there is.

#include "platform/ui/Gui.h"

namespace nr {

class GuiBackend {
  public:
    virtual ~GuiBackend() = default;
    /// Before the first onGUI step of a frame.
    virtual void beginFrame(int /*screenWidth*/, int /*screenHeight*/) {}
    /// Draws a label, box or texture item.
    virtual void draw(const GuiItem& item) = 0;
    /// Draws a button; true when the player clicked it this frame.
    virtual bool button(const GuiItem& item) = 0;
    /// After the last onGUI step of a frame.
    virtual void endFrame() {}
};

}  // namespace nr

#pragma once
// The immediate-mode GUI: what onGUI steps draw this frame.

namespace nr {

class Gui {
public:
    void beginFrame() {}
    void endFrame() {}
};

}  // namespace nr

#pragma once
// Input: named axes and buttons, keys and pointer drags, fed by every source alike.

namespace nr {

class Input {
public:
    /// Frame step 1: the sources write this frame's state.
    void beginFrame() {}
};

}  // namespace nr

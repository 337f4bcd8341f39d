#pragma once
// Keeps its object (its root) alive across scene loads. A scene that is loaded again brings its copy
// once more; the newer copy takes the place of the one kept before, so there is only ever one, and it
// is the one that the scene's own buttons are bound to.

#include "platform/scene/Component.h"

namespace nr {

class dontdestroy : public Behaviour {
  public:
    void start() override;
};

}  // namespace nr

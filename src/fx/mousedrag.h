#pragma once
// Turn a model by dragging it: while the pointer drags the object (or the on-screen area given for it,
// since a press on the 3D view belongs to no widget), the horizontal drag turns it about the world's
// downward axis by "Mouse X" × rotationSpeed degrees.

#include "platform/scene/Component.h"

namespace nr {

class mousedrag : public Behaviour {
  public:
    float rotationSpeed = 0.2f;
    /// A widget over the model that counts as the model for the pointer; unset: the object alone.
    SceneObject* dragArea = nullptr;

    void update() override;
};

}  // namespace nr

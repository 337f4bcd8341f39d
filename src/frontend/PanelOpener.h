#pragma once
// Opens (and closes) a panel of a front-end screen from a button binding, for panels whose own
// behaviour only knows how to close them.

#include "platform/scene/Component.h"

namespace nr {

class PanelOpener : public Behaviour {
  public:
    SceneObject* panel = nullptr;

    void Open();
    void Close();
};

}  // namespace nr

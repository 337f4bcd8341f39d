#pragma once
// Cycles through a list of camera objects: exactly the selected one is active.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class CameraSwitcher : public Component {
  public:
    std::vector<SceneObject*> cameras;
    int index = 0;

    /// Adds a camera at the end of the list (ignored when empty or already listed); it starts inactive
    /// unless it is the only one.
    void addCamera(SceneObject* camera);
    /// Selects the next camera, wrapping to the first.
    void switchCamera();
    /// Selects camera i (ignored when out of range).
    void selectCamera(int i);
    SceneObject* currentCamera() const;

    /// The button binding's name for switchCamera.
    void SwitchCamera() { switchCamera(); }

    void start() override;

  private:
    void apply();
};

}  // namespace nr

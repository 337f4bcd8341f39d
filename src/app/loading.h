#pragma once
// The scene loading screen: loads a named scene in the background behind a panel with a progress bar.
// A scene that cannot be loaded hides the panel again and leaves the current scene running.

#include "platform/scene/Component.h"

#include <memory>
#include <string>

namespace nr {

class LoadOperation;
class Slider;
class Text;

class loading : public Behaviour {
  public:
    SceneObject* load = nullptr;
    Slider* slider = nullptr;
    /// The running background load.
    std::shared_ptr<LoadOperation> asyn;
    Text* dailog = nullptr;
    std::string sentences;
    float TypingSpeed = 0.05f;

    /// The progress at which a load with activation held stops.
    static constexpr float kHeldProgress = 0.9f;

    /// Bound to buttons, each passing the scene name.
    void load_screen(std::string Sean);
    Routine loadingScreen(std::string scen);
    /// Types `sentences` into `dailog`, one character per `TypingSpeed` seconds.
    Routine Chating();

  private:
    void giveUp(const std::string& scene, const std::string& why, float timeScale);
};

}  // namespace nr

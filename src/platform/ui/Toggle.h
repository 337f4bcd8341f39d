#pragma once
// A UI on/off switch (a check box). Pressing it flips isOn while it is pressable (active in the
// hierarchy, interactable, enabled); the `graphic` object (the check mark) is shown while on.

#include "platform/scene/Component.h"
#include "platform/ui/PointerHandler.h"

#include <functional>
#include <vector>

namespace nr {

class Toggle : public Component, public PointerHandler {
  public:
    bool isOn = true;
    bool interactable = true;
    SceneObject* graphic = nullptr;

    bool pressable() const;
    /// Flips the switch, if pressable.
    void click();
    /// Sets the state; listeners hear of a change.
    void setIsOn(bool on);
    /// A listener added in code, called with the new state on every change.
    void addListener(std::function<void(bool)> fn) { listeners_.push_back(std::move(fn)); }

    void awake() override { showGraphic(); }
    void onDisable() override;
    void onPointerUp(bool inside) override;

  private:
    void showGraphic();
    std::vector<std::function<void(bool)>> listeners_;
};

}  // namespace nr

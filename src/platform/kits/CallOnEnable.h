#pragma once
// Calls a named operation of a component each time this component starts running (its object is
// switched on), at once or after a delay: scene content starts timelines and sequences with it. A call
// still waiting when the object is switched off again is dropped.

#include "platform/scene/Component.h"

#include <string>

namespace nr {

class CallOnEnable : public Component {
  public:
    /// The object whose component is called; unset: this object.
    SceneObject* target = nullptr;
    /// The registered class of the component to call (a component of that class or one derived from it).
    std::string component;
    /// The registered operation to call (a routine operation is started).
    std::string operation;
    /// Seconds of game time after the switch-on; 0 calls at once.
    float delay = 0;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    /// Makes the call now.
    void Call();

  private:
    static constexpr const char* kWaitName = "CallOnEnable.wait";
    Routine callLater();

    bool valid_ = false;
};

}  // namespace nr

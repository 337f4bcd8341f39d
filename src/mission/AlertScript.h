#pragma once
// A warning zone: the player entering shows a message in slow motion for a moment of real time; then
// the game runs on at normal speed and the zone removes itself, so each warning fires once.

#include "platform/scene/Component.h"

namespace nr {

class AlertScript : public Behaviour {
  public:
    SceneObject* AlertText = nullptr;

    static constexpr float kSlowMotionScale = 0.01f;
    /// Game seconds of slow motion: 2 s of real time at kSlowMotionScale.
    static constexpr float kSlowMotionGameSeconds = 0.02f;

    void onTriggerEnter(Collider* other) override;
    /// Ends the slow motion, hides the message and removes the zone.
    Routine textoff();
};

}  // namespace nr

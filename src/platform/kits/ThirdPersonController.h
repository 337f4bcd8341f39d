#pragma once
// Third-person walking for a character on foot: moves its object's CharacterController from two named
// input axes, relative to the view of a camera (pushing up walks away from the camera), walks or runs,
// falls under gravity and turns smoothly to face where it goes. An Animator on the object or a child
// hears the speed and the run state. It moves only while it runs (object active, component enabled), so
// switching the character's object off hands the input to whatever else reads it.

#include "platform/scene/Component.h"
#include "platform/scene/Weak.h"

#include <string>

namespace nr {

class Animator;
class CharacterController;

class ThirdPersonController : public Component {
  public:
    /// Moves follow this object's view. When unset: the active object tagged "MainCamera" that carries a
    /// Camera, else the camera the player sees.
    SceneObject* viewCamera = nullptr;
    /// Metres per second: walking at the run threshold, and running.
    float walkSpeed = 2;
    float runSpeed = 5.5f;
    /// Axis magnitude (0..1) from which the character runs; below `deadZone` it stands.
    float runThreshold = 0.9f;
    float deadZone = 0.1f;
    /// Degrees per second of turning towards the move direction.
    float turnSpeed = 540;
    /// Downward acceleration while in the air, metres per second squared.
    float gravity = 20;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    /// Held, the character runs at any axis magnitude.
    std::string runButton = "Run";
    /// Receives the parameters; when unset, the first Animator on the object or a child.
    Animator* animator = nullptr;
    /// Float parameter: horizontal speed in metres per second. Empty: not sent.
    std::string speedParameter = "Speed";
    /// Bool parameter: true while running. Empty: not sent.
    std::string runParameter = "Run";

    // readable state
    /// Horizontal speed of this frame's move, metres per second.
    float speed = 0;
    bool running = false;
    bool grounded = false;

    void start() override;
    void onDisable() override;
    void update() override;

    /// The flat forward and right directions the axes map to this frame (unit length, y = 0).
    void viewBasis(Vec3& forward, Vec3& right);

  private:
    SceneObject* view();
    void turnTowards(Vec3 direction, float dt);
    void sendToAnimator();

    Weak<CharacterController> controller_;  // its own, but it may be destroyed alone
    Weak<SceneObject> foundView_;
    double nextViewSearch_ = 0;  // unscaled time of the next search for a view camera
    float fallSpeed_ = 0;
    bool reported_ = false;
};

}  // namespace nr

#pragma once
// The flight controller as the mission sees it. The mission's zones land a flying vehicle when the
// player leaves it for the robot, and the flight controls point the mission's mini-map: with this side
// declared here, below both, the flight controls include the mission and the mission does not include
// them. FlyingCarController is the one implementation; it publishes itself together with its shared
// `instance` and withdraws when destroyed.

namespace nr {

class VehicleFlight {
  public:
    /// True while the vehicle flies (`isFly`).
    virtual bool flying() const = 0;
    /// Back to the ground with both control panels hidden (`DisableAllFlyControls`).
    virtual void returnToGround() = 0;
    /// The mission is over: the flying vehicle hovers where it is and answers no stick or MOVE any more.
    virtual void cutControls() = 0;

    /// The controller the mission talks to (`FlyingCarController.instance`), or null.
    static VehicleFlight* published() { return published_; }

  protected:
    ~VehicleFlight() = default;
    static void publish(VehicleFlight* f) { published_ = f; }
    static void withdraw(const VehicleFlight* f) {
        if (published_ == f) published_ = nullptr;
    }

  private:
    inline static VehicleFlight* published_ = nullptr;
};

}  // namespace nr

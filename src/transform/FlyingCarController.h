#pragma once
// The flight controller that the mission talks to (through `instance`). In game family 2 it leaves the
// return to the ground to its twin `obj`.

#include "core/VehicleFlight.h"
#include "transform/FlyingControls.h"

namespace nr {

class FlyingController2;

class FlyingCarController : public FlyingControls, public VehicleFlight {
  public:
    /// The controller that started last.
    inline static FlyingCarController* instance = nullptr;
    /// The twin used in game family 2.
    FlyingController2* obj = nullptr;

    static constexpr FlyingTwin kTwin{.clearsRadarOnFly = true, .clearsRadarOnGround = false};
    /// The "PreMode" value in which `obj` takes over.
    static constexpr int kHandOverFamily = 2;

    FlyingCarController() : FlyingControls(kTwin) {}

    void start() override {
        instance = this;
        publish(this);
    }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
        withdraw(this);
    }

    /// Hands over to `obj` in game family 2; otherwise returns to the ground with the panels hidden.
    void DisableAllFlyControls() override;

    bool flying() const override { return isFly; }
    void returnToGround() override { DisableAllFlyControls(); }
    void cutControls() override { FlyingControls::cutControls(); }
};

}  // namespace nr

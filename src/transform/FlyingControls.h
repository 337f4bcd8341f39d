#pragma once
// What the three flight controllers share: swapping the rescue vehicle between its ground and flying
// forms at the same spot and heading, swapping the control panels and the two mode buttons, pointing the
// mini-map at the active vehicle, and feeding the flight kit's forward speed from the hold-to-move button.
// The twins differ only in this table:
//
//                          instance set     radar player cleared     DisableAllFlyControls
//                          on first frame   taking off   landing     hands over to `obj`
//   FlyingCarController    yes              yes          no          when "PreMode" is 2
//   FlyingController2      no               no           yes         never
//   FlyingController3      no               yes          yes         never

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nr {

/// The radar columns of the table; the instance and the hand-over belong to FlyingCarController alone.
struct FlyingTwin {
    bool clearsRadarOnFly;
    bool clearsRadarOnGround;
};

class FlyingControls : public Behaviour {
  public:
    /// The ground vehicle that the player drives.
    SceneObject* MianGroundAmbulance = nullptr;
    /// The flying vehicle, flown through the flight kit.
    SceneObject* MianFlyingAmbulance = nullptr;
    /// Further ground-vehicle objects, hidden on every switch.
    std::vector<SceneObject*> ambulance;
    std::vector<SceneObject*> GroundControls;
    /// Flying-vehicle objects; element 0 is shown in flying mode.
    std::vector<SceneObject*> FlyingAmbulance;
    std::vector<SceneObject*> FlyControls;
    SceneObject* FlyButton = nullptr;
    SceneObject* GroundButton = nullptr;
    bool isFly = false;
    /// Forward speed given to the flight kit while the move button is held.
    float flyingspeed = 0;

    void onEnable() override { isFly = false; }
    void update() override;

    /// The fly button: switches to the flying form.
    void FlyControlsHandler();
    /// The ground button: switches back to the ground form.
    void GroundControlsHandler();
    /// Hides both vehicle lists and both control panels.
    void DisableAllControls();
    /// Back to the ground with both control panels hidden (the player leaves the vehicle).
    virtual void DisableAllFlyControls();
    /// The move button: true while pressed, false on release.
    void move_forward(bool move) { ismoving = move; }

    /// The flying vehicle hovers from now on: no forward speed and no stick, whatever is held.
    void cutControls();

    bool moving() const { return ismoving; }
    const FlyingTwin& twin() const { return twin_; }

  protected:
    explicit FlyingControls(FlyingTwin twin) : twin_(twin) {}

  private:
    void clearRadarPlayer();
    void followOnMiniMap(SceneObject* target);

    FlyingTwin twin_;
    bool ismoving = false;
    bool cut_ = false;
    bool speedReported_ = false;  // a missing flight kit is named once, not every frame
};

/// Registers the fields and operations the three controllers share, in their declaration order.
template <class T>
void registerFlyingControls(ClassBuilder<T>& c) {
    c.template field<SceneObject*>("MianGroundAmbulance", &T::MianGroundAmbulance);
    c.template field<SceneObject*>("MianFlyingAmbulance", &T::MianFlyingAmbulance);
    c.template field<std::vector<SceneObject*>>("ambulance", &T::ambulance);
    c.template field<std::vector<SceneObject*>>("GroundControls", &T::GroundControls);
    c.template field<std::vector<SceneObject*>>("FlyingAmbulance", &T::FlyingAmbulance);
    c.template field<std::vector<SceneObject*>>("FlyControls", &T::FlyControls);
    c.template field<SceneObject*>("FlyButton", &T::FlyButton);
    c.template field<SceneObject*>("GroundButton", &T::GroundButton);
    c.template field<bool>("isFly", &T::isFly);
    c.template field<float>("flyingspeed", &T::flyingspeed);
    c.op("FlyControlsHandler", &T::FlyControlsHandler);
    c.op("GroundControlsHandler", &T::GroundControlsHandler);
    c.op("DisableAllControls", &T::DisableAllControls);
    c.op("DisableAllFlyControls", &T::DisableAllFlyControls);
    c.template op<bool>("move_forward", &T::move_forward);
}

}  // namespace nr

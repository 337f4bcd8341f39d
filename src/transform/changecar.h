#pragma once
// The garage's return zone: the player entering it freezes every drivable vehicle, and 3.5 s later puts
// them and the robot back at their parking places with the robot's camera and controls; 1 s after that
// the vehicles answer to physics again.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace nr {

class changecar : public Behaviour {
  public:
    SceneObject* dummyamb = nullptr;
    SceneObject* dummycar = nullptr;
    SceneObject* dummybike = nullptr;
    SceneObject* origbike = nullptr;
    SceneObject* origcar = nullptr;
    SceneObject* origamb = nullptr;
    SceneObject* robot = nullptr;
    SceneObject* maincam = nullptr;
    SceneObject* maincanvas = nullptr;
    SceneObject* bikecam = nullptr;
    SceneObject* bikecanvas = nullptr;
    SceneObject* ambcam = nullptr;
    SceneObject* ambcanvas = nullptr;
    SceneObject* sportcam = nullptr;
    SceneObject* sportcanvas = nullptr;
    SceneObject* emptypannel = nullptr;
    SceneObject* flighcam = nullptr;
    SceneObject* flightui = nullptr;
    SceneObject* carparticle = nullptr;
    SceneObject* bikeparticle = nullptr;
    SceneObject* ambulanceparticle = nullptr;
    SceneObject* changecar1 = nullptr;
    SceneObject* flybike = nullptr;
    SceneObject* flyui2 = nullptr;
    SceneObject* flyui3 = nullptr;
    SceneObject* firecar = nullptr;
    SceneObject* dummyfirecar = nullptr;
    SceneObject* firecanvas = nullptr;
    SceneObject* firecamera = nullptr;
    SceneObject* fireparticle = nullptr;

    /// A parking place: world position and heading (degrees about the vertical).
    struct Spot {
        Vec3 position;
        float heading;
    };
    static constexpr Spot kAmbulance{{839.7f, 0.69f, -2820.18f}, -181.707f};
    static constexpr Spot kCar{{850.02f, 0.69f, -2819.59f}, -179.893f};
    static constexpr Spot kBike{{833.13f, 0.266f, -2820.04f}, -179.226f};
    static constexpr Spot kFireEngine{{860.36f, 0.69f, -2820.18f}, -181.707f};
    static constexpr Spot kRobot{{836.45f, 0.03f, -2845.66f}, -366.766f};

    static constexpr float kResetDelay = 3.5f;
    static constexpr float kReleaseDelay = 1;

    void onTriggerEnter(Collider* other) override;
    /// Puts everything back (3.5 s after the contact).
    void till();
    /// Lets the vehicles answer to physics again (1 s after `till`).
    void iskin();

  private:
    void show(SceneObject* o, bool shown, const char* field);
    void freeze(SceneObject* vehicle, bool frozen, const char* field);
    void park(SceneObject* o, const Spot& spot, const char* field);
};

}  // namespace nr

#pragma once
// Getting into a parked vehicle at its entry station: opens and closes the door the station recorded
// (GameSetup.ins.MyDoor, which carries the door's animation controller), and once the robot is inside
// hands the view and the controls from the robot to the vehicle of that station (ontrigg.ins).

#include "platform/scene/Component.h"

namespace nr {

class EnteringCar : public Behaviour {
  public:
    void OpenCar();
    void CloseCar();
    /// The robot is inside: vehicle camera and controls on; robot, display copy and door prompt off;
    /// the coin display on.
    void waitt();

  private:
    void playDoor(const char* state);
};

}  // namespace nr

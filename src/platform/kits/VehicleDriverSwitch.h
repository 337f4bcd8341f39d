#pragma once
// Gives a vehicle's driver control to the player exactly while this component runs: on when it starts
// running, off when it stops. Put it on an object that is active only while that vehicle is driven.

#include "platform/scene/Component.h"

namespace nr {

class VehicleController;

class VehicleDriverSwitch : public Component {
  public:
    VehicleController* vehicle = nullptr;

    void onEnable() override;
    void onDisable() override;

  private:
    void drive(bool on);
};

}  // namespace nr

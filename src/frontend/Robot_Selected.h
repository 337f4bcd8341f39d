#pragma once
// The robot garage: the four robots on the turntable, bought with coins and chosen for play. Its select
// action opens the next garage by the game family: the vehicles for the ambulance families (1 and 5),
// the bikes for family 2. `c_no` is the robot the mission activates.

#include "frontend/Garage.h"

namespace nr {

class Robot_Selected : public Garage {
  public:
    /// Index of the robot shown, and the robot the mission uses; kept across scene loads.
    inline static int c_no = 0;

    SceneObject* ambulanceSelection = nullptr;
    SceneObject* bikeSelection = nullptr;

    static const GarageTable kTable;

    Robot_Selected() : Garage(kTable, c_no) {}

    void Select_Charactor(int Charactor) { selectItem(Charactor); }
    void buy_Charactors() { buy(); }
    void Charactors_Selected();
    void CharactorCheck() { check(); }
    void GotoHome() {}
    void BuyVehicles() {}
};

}  // namespace nr

#pragma once
// The vehicle garage: three ambulances, bought with coins; its select action shows the loading panel and
// starts the mission city 8 s later. `c_no` is the ambulance the mission activates.

#include "frontend/Garage.h"

namespace nr {

class Vehicleselect : public Garage {
  public:
    /// Index of the vehicle shown, and the vehicle the mission uses; kept across scene loads.
    inline static int c_no = 0;

    static const GarageTable kTable;

    Vehicleselect() : Garage(kTable, c_no) {}

    void Select_Car(int Car) { selectItem(Car); }
    void buy_Cars() { buy(); }
    void Cars_Selected();
    void CarCheck() { check(); }
};

}  // namespace nr

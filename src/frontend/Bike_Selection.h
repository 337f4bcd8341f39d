#pragma once
// The bike garage: three bikes, bought with coins; its select action shows the loading panel and starts
// the bike city 8 s later. `b_no` is the bike whose colour the bike scenes apply. It also holds two
// alternative strips of the screen that follow the player's progress.

#include "frontend/Garage.h"

namespace nr {

class Bike_Selection : public Garage {
  public:
    /// Index of the bike shown, and the bike played; kept across scene loads.
    inline static int b_no = 0;

    SceneObject* LevelSelection = nullptr;
    SceneObject* RobotSelection = nullptr;

    static const GarageTable kTable;
    /// "levels" from which the robot strip replaces the level strip.
    static constexpr int kRobotStripLevels = 30;

    Bike_Selection() : Garage(kTable, b_no) {}

    void Select_Car(int Car) { selectItem(Car); }
    void buy_Cars() { buy(); }
    void Cars_Selected();
    void CarCheck() { check(); }
    /// Shows the level strip (and its parent) below 30 "levels", the robot strip from 30 on.
    void Robot_levelSelection();
};

}  // namespace nr

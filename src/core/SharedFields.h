#pragma once
// Every process-wide shared field: the class-level fields through which scenes and behaviours talk
// besides the settings store (GameKeys.h). Each lives on the class it is named after, declared in the
// header given here; all keep their values across scene loads, and the scenario runner sets them back
// to their initial values for each file. A test holds this list to what the classes register.

#include <array>
#include <string_view>

namespace nr::shared {

struct SharedField {
    std::string_view name;    // "Class.field", as registered
    std::string_view header;  // where the class is declared
    std::string_view meaning;
};

inline constexpr std::array kAll{
    // The garage choices, read by the mission and the effects.
    SharedField{"Robot_Selected.c_no", "frontend/Robot_Selected.h", "index of the selected robot"},
    SharedField{"Vehicleselect.c_no", "frontend/Vehicleselect.h", "index of the selected vehicle"},
    SharedField{"Bike_Selection.b_no", "frontend/Bike_Selection.h", "index of the selected bike"},
    // The mission's flags and counters.
    SharedField{"Vok52GAME_MANAGER.isGameOver", "mission/Vok52GAME_MANAGER.h",
                "a win may be declared; cleared when a flow manager is created"},
    SharedField{"Vok52GAME_MANAGER.isGameFail", "mission/Vok52GAME_MANAGER.h",
                "a fail is pending; cleared when a flow manager is created"},
    SharedField{"TIMER.ispause", "mission/TIMER.h", "true while the level clock runs (despite its name)"},
    SharedField{"coinss.coin_counter", "mission/coinss.h", "coins collected in this run, never reset"},
    SharedField{"dailogs.i", "story/dailogs.h", "conversation starts and accepted skips, never reset"},
    // The single instances each manager publishes when its object is created or starts.
    SharedField{"Vok52MyGameManager.ins", "mission/Vok52MyGameManager.h", "the mission's level manager"},
    SharedField{"Vok52GAME_MANAGER.instance", "mission/Vok52GAME_MANAGER.h", "the mission's flow manager"},
    SharedField{"Patients_Handler.instance", "mission/Patients_Handler.h", "the story levels' rescue props"},
    SharedField{"Animals_Handler.instance", "mission/Animals_Handler.h", "the families' rescue props"},
    SharedField{"ontrigg.ins", "mission/ontrigg.h", "the vehicle entry station that started last"},
    SharedField{"FlyingCarController.instance", "transform/FlyingCarController.h",
                "the flight controller the mission lands (seen there as core/VehicleFlight.h)"},
    SharedField{"dailogs.instance", "story/dailogs.h", "the mission's dialogue"},
    SharedField{"CutScene1new.instance", "story/CutScene1new.h", "the first level's cutscene"},
    SharedField{"GameSetup.ins", "combat/GameSetup.h", "the scene's set-up: entry door, coin label"},
    SharedField{"new12.ins", "fx/new12.h", "the scene's robot shower"},
    // The robot's transformation controller counts shots and wrecked traffic for the whole run.
    SharedField{"Zem515RoboTransformControler.firecount", "transform/Zem515RoboTransformControler.h",
                "shots of the fire button and the launchers in this run"},
    SharedField{"Zem515RoboTransformControler.carhitcount", "transform/Zem515RoboTransformControler.h",
                "traffic cars found wrecked in this run"},
    // The engine's own, which behaviours read.
    SharedField{"FlightSystem.instance", "platform/kits/FlightSystem.h", "the flight kit that runs"},
    SharedField{"RadarMap.instance", "platform/kits/RadarMap.h", "the radar map"},
    SharedField{"ScenarioProbe.sharedCount", "platform/scenario/ScenarioProbe.h", "the runner's own checks"},
    SharedField{"ScenarioProbe.sharedFlag", "platform/scenario/ScenarioProbe.h", "the runner's own checks"},
};

}  // namespace nr::shared

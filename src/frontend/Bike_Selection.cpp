/*
 * Supplies the bike data for the shared garage logic and adds two things of its own: the select
 * action and a pair of strips switched by progress. The carousel, the buying and the loading run
 * in the base class, which reads its prices, labels and routine names from the table here. The
 * registration at the end binds scene fields and operations by string, so the names in the table
 * and those registered have to agree.
 */
#include "frontend/Bike_Selection.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace nr {

namespace {
// Row 0 has no key because the base class counts item 0 as owned before it looks at the row, and
// buying starts at item 1.
constexpr GarageItem kBikes[] = {
    {nullptr, 0, "", "$ "},
    {&keys::Bike1, 15000, "$15,000", "$ "},
    {&keys::Bike2, 20000, "$20,000", "$ "},
};
}  // namespace

// The routine names are started by string, so they must match the operations registered below.
// Going back from bike 0 lands on index 2, the last row of the list above.
const GarageTable Bike_Selection::kTable{
    .holderField = "CarsPrefebs",
    .buyField = "CarsBuy",
    .modelsField = "Cars_Model",
    .indexField = "Bike_Selection.b_no",
    .items = kBikes,
    .backFromFirst = 2,
    .directPickOwnedMax = 2,
    .nextRoutine = "NextCar",
    .previousRoutine = "PreviousCar",
    .nextLine = "Next Car no",
    .previousLine = "Prev Car no",
    .cashOnFirstFrame = "$ ",
    .holderOnEnable = false,
    .holderOnFirstFrame = false,
    .modelOnFirstFrame = false,
    .holderOffOnDisable = false,
    .selectYieldsToTemp = true,
    .playScene = "SpeedGamePlay",
};

void Bike_Selection::Cars_Selected() {
    refreshForSelect();
    startLoading();
}

void Bike_Selection::Robot_levelSelection() {
    // The parent is reached through the strip, so without a strip only the robot side is switched.
    // From 30 "levels" the parent is hidden as well, and below 30 both have to be active again for
    // the strip to be seen.
    SceneObject* strip = required(LevelSelection, *this, "LevelSelection");
    SceneObject* parent = strip ? strip->parent() : nullptr;
    if (keys::read(keys::levels) >= kRobotStripLevels) {
        if (parent) parent->setActive(false);
        if (strip) strip->setActive(false);
        setActiveRef(RobotSelection, true, *this, "RobotSelection");
    } else {
        if (strip) strip->setActive(true);
        if (parent) parent->setActive(true);
        setActiveRef(RobotSelection, false, *this, "RobotSelection");
    }
}

}  // namespace nr

using nr::Bike_Selection;

NR_REGISTER(Bike_Selection, c) {
    c.field<nr::SceneObject*>("CarsPrefebs", &Bike_Selection::holder);
    c.field<nr::SceneObject*>("CarsBuy", &Bike_Selection::buyButton);
    c.field<std::vector<nr::SceneObject*>>("Cars_Model", &Bike_Selection::models);
    c.field<nr::SceneObject*>("loadingPanel", &Bike_Selection::loadingPanel);
    c.field<nr::Slider*>("load", &Bike_Selection::load);
    // This is a static member, registered as shared: one index serves every instance and outlives
    // the scene.
    c.shared("b_no", &Bike_Selection::b_no);
    c.field<nr::SceneObject*>("Selectbtn", &Bike_Selection::selectButton);
    c.field<nr::SceneObject*>("PurchasedText", &Bike_Selection::purchasedText);
    c.field<nr::SceneObject*>("LowCashText", &Bike_Selection::lowCashText);
    c.field<nr::SceneObject*>("LockImage", &Bike_Selection::lockImage);
    c.field<nr::SceneObject*>("TempSelectbtn", &Bike_Selection::tempSelectButton);
    c.field<nr::Text*>("cash", &Bike_Selection::cash);
    c.field<nr::Text*>("CashRequired", &Bike_Selection::cashRequired);
    c.field("LevelSelection", &Bike_Selection::LevelSelection);
    c.field("RobotSelection", &Bike_Selection::RobotSelection);
    c.op("NextModleBtn", &Bike_Selection::NextModleBtn);
    c.op("PreviousModleBtn", &Bike_Selection::PreviousModleBtn);
    c.op("NextCar", &Bike_Selection::stepForward);
    c.op("PreviousCar", &Bike_Selection::stepBack);
    c.op("Select_Car", &Bike_Selection::Select_Car);
    c.op("buy_Cars", &Bike_Selection::buy_Cars);
    c.op("Cars_Selected", &Bike_Selection::Cars_Selected);
    c.op("CarCheck", &Bike_Selection::CarCheck);
    c.op("textoff", &Bike_Selection::textoff);
    c.op("LoadingFill", &Bike_Selection::LoadingFill);
    c.op("LoadScene", &Bike_Selection::LoadScene);
    c.field<nr::SceneObject*>("unavailableNotice", &Bike_Selection::unavailableNotice);
    c.op("hideUnavailable", &Bike_Selection::hideUnavailable);
    c.op("Robot_levelSelection", &Bike_Selection::Robot_levelSelection);
}

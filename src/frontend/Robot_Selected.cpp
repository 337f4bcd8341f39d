/*
 * Supplies what sets the robot garage apart from the shared `Garage` base: a table of items and
 * names, and a select action of its own. The constructor hands `kTable` and the static `c_no` to
 * the base, whose stepping, buying and checking methods are then bound to the scene's names. The
 * routine and field names in the table are the same strings that the registration block uses, so
 * the two must change together.
 */
#include "frontend/Robot_Selected.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Text.h"

namespace nr {

namespace {
// The position in this array is the robot's number. Entry 0 has no key and costs nothing. Each
// price stands twice, as a number and as text (15000 and "15,000"), so edit both.
constexpr GarageItem kRobots[] = {
    {nullptr, 0, "", " "},
    {&keys::Charactor1, 15000, "15,000", " "},
    {&keys::Charactor2, 20000, "20,000", " "},
    {&keys::Charactor3, 25000, "25,000", " "},
    {&keys::Charactor4, 30000, "30,000", " "},
};
}  // namespace

// Designated initializers must follow the order in which `GarageTable` declares its members, so a
// new entry cannot go just anywhere.
const GarageTable Robot_Selected::kTable{
    .holderField = "CharactorsPrefebs",
    .buyField = "CharactorsBuy",
    .modelsField = "Charactors_Model",
    .indexField = "Robot_Selected.c_no",
    .items = kRobots,
    .backFromFirst = 3,
    .directPickOwnedMax = 3,
    .nextRoutine = "NextCharactor",
    .previousRoutine = "PreviousCharactor",
    .nextLine = "Next Charactor no",
    .previousLine = "Prev Charactor no",
    .cashOnFirstFrame = " ",
    .holderOnEnable = true,
    .holderOnFirstFrame = true,
    .modelOnFirstFrame = true,
    .holderOffOnDisable = true,
    .selectYieldsToTemp = false,
    .playScene = "",
};

// Refreshes the garage first, then opens the next panel by the stored family: 1 or 5 opens the
// ambulances, 2 opens the bikes. With another value, such as 4, no panel opens, but the click
// still runs.
void Robot_Selected::Charactors_Selected() {
    refreshForSelect();
    int family = keys::read(keys::PreMode);
    if (family == 1 || family == 5)
        setActiveRef(ambulanceSelection, true, *this, "ambulanceSelection");
    else if (family == 2)
        setActiveRef(bikeSelection, true, *this, "bikeSelection");
    click();
}

}  // namespace nr

using nr::Robot_Selected;

NR_REGISTER(Robot_Selected, c) {
    c.field("ambulanceSelection", &Robot_Selected::ambulanceSelection);
    c.field("bikeSelection", &Robot_Selected::bikeSelection);
    // The type is spelled out for inherited members because a pointer to one belongs to the base
    // class that declares it, not to `Robot_Selected`.
    c.field<nr::SceneObject*>("CharactorsPrefebs", &Robot_Selected::holder);
    c.field<nr::SceneObject*>("CharactorsBuy", &Robot_Selected::buyButton);
    c.field<std::vector<nr::SceneObject*>>("Charactors_Model", &Robot_Selected::models);
    c.shared("c_no", &Robot_Selected::c_no);
    c.field<nr::SceneObject*>("Selectbtn", &Robot_Selected::selectButton);
    c.field<nr::SceneObject*>("PurchasedText", &Robot_Selected::purchasedText);
    c.field<nr::SceneObject*>("LowCashText", &Robot_Selected::lowCashText);
    c.field<nr::SceneObject*>("LockImage", &Robot_Selected::lockImage);
    c.field<nr::Text*>("cash", &Robot_Selected::cash);
    c.field<nr::Text*>("CashRequired", &Robot_Selected::cashRequired);
    c.op("NextModleBtn", &Robot_Selected::NextModleBtn);
    c.op("PreviousModleBtn", &Robot_Selected::PreviousModleBtn);
    c.op("NextCharactor", &Robot_Selected::stepForward);
    c.op("PreviousCharactor", &Robot_Selected::stepBack);
    c.op("Select_Charactor", &Robot_Selected::Select_Charactor);
    c.op("buy_Charactors", &Robot_Selected::buy_Charactors);
    c.op("Charactors_Selected", &Robot_Selected::Charactors_Selected);
    c.op("CharactorCheck", &Robot_Selected::CharactorCheck);
    c.op("GotoHome", &Robot_Selected::GotoHome);
    c.op("BuyVehicles", &Robot_Selected::BuyVehicles);
    c.op("textoff", &Robot_Selected::textoff);
}

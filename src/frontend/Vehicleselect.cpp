/*
 * Configures the shared `Garage` base for vehicles and adds the step that leaves for the mission.
 * The table carries the items, the scene's names and the behaviour switches, and goes to the base
 * together with the static `c_no`. Selecting refreshes the garage and then starts loading, so this
 * garage opens no further selection panel.
 */
#include "frontend/Vehicleselect.h"

#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace nr {

namespace {
// The index is the vehicle number that `Select_Car` takes and `c_no` holds. The first has no key
// and a price of 0. For the others, the number and its text must agree.
constexpr GarageItem kVehicles[] = {
    {nullptr, 0, "", ""},
    {&keys::Car1, 15000, "15,000", " "},
    {&keys::Car2, 20000, "20,000", ""},
};
}  // namespace

// `items` refers to the array above, and the names repeat those registered below, for example
// "NextCar" for `stepForward`. Rename both sides together.
const GarageTable Vehicleselect::kTable{
    .holderField = "CarsPrefebs",
    .buyField = "CarsBuy",
    .modelsField = "Cars_Model",
    .indexField = "Vehicleselect.c_no",
    .items = kVehicles,
    .backFromFirst = 2,
    .directPickOwnedMax = 2,
    .nextRoutine = "NextCar",
    .previousRoutine = "PreviousCar",
    .nextLine = "Next Car no",
    .previousLine = "Prev Car no",
    .cashOnFirstFrame = "",
    .holderOnEnable = true,
    .holderOnFirstFrame = false,
    .modelOnFirstFrame = true,
    .holderOffOnDisable = false,
    .selectYieldsToTemp = false,
    .playScene = "VokNightCity",
};

// The refresh comes before the loading starts, so it works on the garage as it stands at the
// press.
void Vehicleselect::Cars_Selected() {
    refreshForSelect();
    startLoading();
}

}  // namespace nr

using nr::Vehicleselect;

NR_REGISTER(Vehicleselect, c) {
    c.field<nr::SceneObject*>("CarsPrefebs", &Vehicleselect::holder);
    c.field<nr::SceneObject*>("CarsBuy", &Vehicleselect::buyButton);
    c.field<std::vector<nr::SceneObject*>>("Cars_Model", &Vehicleselect::models);
    c.field<nr::SceneObject*>("loadingPanel", &Vehicleselect::loadingPanel);
    c.field<nr::Slider*>("load", &Vehicleselect::load);
    // Registered as shared because the index is a static member, one for the class and not one per
    // object.
    c.shared("c_no", &Vehicleselect::c_no);
    c.field<nr::SceneObject*>("Selectbtn", &Vehicleselect::selectButton);
    c.field<nr::SceneObject*>("PurchasedText", &Vehicleselect::purchasedText);
    c.field<nr::SceneObject*>("LowCashText", &Vehicleselect::lowCashText);
    c.field<nr::SceneObject*>("LockImage", &Vehicleselect::lockImage);
    c.field<nr::Text*>("cash", &Vehicleselect::cash);
    c.field<nr::Text*>("CashRequired", &Vehicleselect::cashRequired);
    c.op("NextModleBtn", &Vehicleselect::NextModleBtn);
    c.op("PreviousModleBtn", &Vehicleselect::PreviousModleBtn);
    c.op("NextCar", &Vehicleselect::stepForward);
    c.op("PreviousCar", &Vehicleselect::stepBack);
    c.op("Select_Car", &Vehicleselect::Select_Car);
    c.op("buy_Cars", &Vehicleselect::buy_Cars);
    c.op("Cars_Selected", &Vehicleselect::Cars_Selected);
    c.op("CarCheck", &Vehicleselect::CarCheck);
    c.op("textoff", &Vehicleselect::textoff);
    c.op("LoadingFill", &Vehicleselect::LoadingFill);
    c.op("LoadScene", &Vehicleselect::LoadScene);
    c.field<nr::SceneObject*>("unavailableNotice", &Vehicleselect::unavailableNotice);
    c.op("hideUnavailable", &Vehicleselect::hideUnavailable);
}

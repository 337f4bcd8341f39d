// The three garages (robots, vehicles, bikes): the purchase rows, the carousel and its wrap-around, the
// two display states, the select actions, and what a damaged store or a hurried player cannot break.

#include "../platform/EngineFixture.h"
#include "../platform/TempDir.h"

#include "frontend/Bike_Selection.h"
#include "frontend/Robot_Selected.h"
#include "frontend/Vehicleselect.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nr::test {
namespace {

enum class Kind { Robot, Vehicle, Bike };

const char* kindName(Kind k) {
    return k == Kind::Robot ? "Robot" : k == Kind::Vehicle ? "Vehicle" : "Bike";
}

class GarageTest : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        // The chosen robot is a static field (Robot_Selected::c_no) that outlives a scene, so
        // without this reset a test would open the garage where the previous one left it.
        Registry::get().resetSharedFields();
    }

    /// A garage panel of `kind` with `modelCount` models, its buttons, notices and labels, and the scene's
    /// click sound; switched on and run to its first frame.
    Garage& build(Kind kind, int modelCount = -1, bool live = true) {
        // The defaults match the purchase table: four robots give items 0 to 3, three vehicles or
        // bikes give items 0 to 2.
        if (modelCount < 0) modelCount = kind == Kind::Robot ? 4 : 3;
        sound = scene().createDetached("ButtonClickSound");
        clickSound = sound->addComponent<AudioSource>();
        // With no sound on awake, isPlaying() can only become true through a press.
        clickSound->playOnAwake = false;
        clickSound->clip = "click";
        panel = scene().createDetached("Garage");
        switch (kind) {
            case Kind::Robot: {
                auto* r = panel->addComponent<Robot_Selected>();
                r->ambulanceSelection = obj("Vehicle Panel", false);
                r->bikeSelection = obj("Bike Panel", false);
                robot = r;
                garage = r;
                break;
            }
            case Kind::Vehicle:
                garage = panel->addComponent<Vehicleselect>();
                break;
            case Kind::Bike: {
                auto* b = panel->addComponent<Bike_Selection>();
                b->tempSelectButton = obj("Temp Select", false);
                SceneObject* strips = obj("Strips", true);
                // The level strip sits one level deeper than the robot strip, so that a test can
                // check that its parent is switched along with it.
                b->LevelSelection = scene().createDetached("Level Strip", strips);
                b->RobotSelection = obj("Robot Strip", true);
                bike = b;
                garage = b;
                break;
            }
        }
        // The holder and the models start switched off, so whatever a test sees shown was switched
        // on by the garage itself. The Select button starts on for the opposite reason: a locked
        // item has to switch it off.
        garage->holder = obj("Models", false);
        for (int i = 0; i < modelCount; ++i)
            garage->models.push_back(scene().createDetached("Model " + std::to_string(i), garage->holder));
        for (SceneObject* m : garage->models) m->setActive(false);
        garage->buyButton = obj("Buy", false);
        garage->selectButton = obj("Select", true);
        garage->purchasedText = obj("Purchased", false);
        garage->lowCashText = obj("Low Cash", false);
        garage->lockImage = obj("Lock", false);
        garage->cash = obj("Cash", true)->addComponent<Text>();
        garage->cashRequired = obj("Price", true)->addComponent<Text>();
        garage->loadingPanel = obj("Loading", false);
        garage->load = obj("Bar", true)->addComponent<Slider>();
        // The range leaves room for the bar to climb in whole steps; the loading test reads a
        // value of 1 after the first.
        garage->load->maxValue = 20;
        garage->unavailableNotice = obj("Unavailable", false);
        if (live) goLive();
        return *garage;
    }
    void goLive() {
        // The click sound goes live together with the panel. The garage is handed no pointer to
        // it, yet the tests expect its presses to play it.
        scene().goLive({sound, panel});
        frames(1);
    }
    SceneObject* obj(const std::string& name, bool active) {
        SceneObject* o = scene().createDetached(name, panel);
        o->setActive(active);
        return o;
    }

    /// "owned" or "locked" from the buttons and the lock; "mixed" when they disagree.
    std::string state() const {
        // Each display state is a fixed combination of three objects, so a half-finished change
        // shows up as "mixed". The bike garage can have all three off on an owned bike, which also
        // reads as "mixed"; its test therefore checks the objects one by one.
        bool buy = garage->buyButton->activeSelf(), select = garage->selectButton->activeSelf();
        bool lock = garage->lockImage->activeSelf();
        if (!buy && select && !lock) return "owned";
        if (buy && !select && lock) return "locked";
        return "mixed";
    }
    std::vector<int> shownModels() const {
        // Returning all the visible indices instead of the first lets one comparison catch both
        // two models shown at once and none at all.
        std::vector<int> out;
        for (size_t i = 0; i < garage->models.size(); ++i)
            if (garage->models[i]->activeSelf()) out.push_back(int(i));
        return out;
    }
    /// Steps to `item` with the next button, waiting out each step.
    void stepTo(int item) {
        // The item must be within the model list: the carousel wraps around, so an index it never
        // reaches would keep this loop going forever. The frame is needed because an ordinary step
        // changes the index only after a short wait.
        while (garage->index() != item) {
            garage->NextModleBtn();
            frames(1);
        }
    }
    int clicks() const { return clickSound->isPlaying() ? 1 : 0; }
    SettingsStore& settings() { return engine->settings(); }

    // These point into the scene and are set anew by build(). robot and bike are set only when
    // that kind of garage is built, so use them only after the matching build() call.
    SceneObject* panel = nullptr;
    SceneObject* sound = nullptr;
    Garage* garage = nullptr;
    Robot_Selected* robot = nullptr;
    Bike_Selection* bike = nullptr;
    AudioSource* clickSound = nullptr;
};

// --- purchases ---------------------------------------------------------------------------------------

struct BuyRow {
    Kind kind;
    int item;
    const char* key;
    int price;
    const char* priceText;
    const char* labelPrefix;  // of the coin label after the purchase
};

struct BuyCase {
    BuyRow row;
    int offset;  // the balance is the price plus this
};

class GaragePurchase : public GarageTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(GaragePurchase, BuysAtThePriceOrMoreAndRefusesOneCoinLess) {
    const BuyRow& r = GetParam().row;
    const int balance = r.price + GetParam().offset;
    // The balance is stored before the garage is built because the coin label is filled in when
    // the garage opens.
    settings().setInt("Coins", balance);
    build(r.kind, r.item == 4 ? 5 : -1);  // robot 4's row comes into play with a fifth model only
    stepTo(r.item);
    EXPECT_EQ(state(), "locked");
    EXPECT_EQ(garage->cashRequired->text, r.priceText);
    garage->buy();
    EXPECT_TRUE(clickSound->isPlaying());
    // A refusal must leave both the coins and the ownership key as they were. The low-cash notice
    // stays for three seconds: still there at 2.9 s, gone at 3.1 s.
    if (GetParam().offset < 0) {
        EXPECT_EQ(settings().getInt("Coins"), balance);
        EXPECT_EQ(settings().getInt(r.key), 0);
        EXPECT_TRUE(garage->lowCashText->activeSelf());
        EXPECT_EQ(state(), "locked");
        runFor(2.9);
        EXPECT_TRUE(garage->lowCashText->activeSelf());
        runFor(0.2);
        EXPECT_FALSE(garage->lowCashText->activeSelf());
    } else {
        // The price cancels out, so the offset is what remains: 15,001 coins less 15,000 leaves 1.
        const int left = GetParam().offset;
        EXPECT_EQ(settings().getInt("Coins"), left);
        EXPECT_EQ(settings().getInt(r.key), 1);
        EXPECT_EQ(garage->cash->text, std::string(r.labelPrefix) + std::to_string(left));
        EXPECT_EQ(state(), "owned");
        EXPECT_EQ(garage->cashRequired->text, "");
        EXPECT_TRUE(garage->purchasedText->activeSelf());
        runFor(3.1);
        EXPECT_FALSE(garage->purchasedText->activeSelf());
    }
}

// The text before the coin count belongs to the row and not to the garage: with one coin left the
// label reads " 1" after Car1 but "1" after Car2, and "$ 1" after either bike.
const BuyRow kRows[] = {
    {Kind::Robot, 1, "Charactor1", 15000, "15,000", " "},
    {Kind::Robot, 2, "Charactor2", 20000, "20,000", " "},
    {Kind::Robot, 3, "Charactor3", 25000, "25,000", " "},
    {Kind::Robot, 4, "Charactor4", 30000, "30,000", " "},
    {Kind::Vehicle, 1, "Car1", 15000, "15,000", " "},
    {Kind::Vehicle, 2, "Car2", 20000, "20,000", ""},
    {Kind::Bike, 1, "Bike1", 15000, "$15,000", "$ "},
    {Kind::Bike, 2, "Bike2", 20000, "$20,000", "$ "},
};

std::vector<BuyCase> buyCases() {
    std::vector<BuyCase> out;
    // Each row runs one coin below the price, exactly at it and one above, so that an off-by-one
    // in the comparison with the price fails in one of the three.
    for (const BuyRow& r : kRows)
        for (int offset : {-1, 0, 1}) out.push_back({r, offset});
    return out;
}

// Names each case after its row and offset, for example Robot1_OneBelow. Test names must be unique
// within the suite and may hold only letters, digits and underscores, hence words in place of a
// minus sign.
INSTANTIATE_TEST_SUITE_P(Rows, GaragePurchase, ::testing::ValuesIn(buyCases()), [](const auto& info) {
    const BuyCase& c = info.param;
    return std::string(kindName(c.row.kind)) + std::to_string(c.row.item) +
           (c.offset < 0    ? "_OneBelow"
            : c.offset == 0 ? "_AtPrice"
                            : "_OneAbove");
});

TEST_F(GarageTest, ItemZeroIsNeverBoughtAndABrokenBalanceBuysNothing) {
    // The two balances are a negative one, shown as 0 but left at -500 in the store, and one that
    // is a single coin short of robot 1's price.
    for (int stored : {-500, 14999}) {
        settings().setInt("Coins", stored);
        build(Kind::Robot);
        EXPECT_EQ(garage->cash->text, " " + std::to_string(std::max(0, stored)));
        garage->buy();  // robot 0: owned, nothing to buy
        EXPECT_EQ(settings().getInt("Coins"), stored);
        EXPECT_TRUE(garage->lowCashText->activeSelf());
        stepTo(1);
        garage->buy();
        EXPECT_EQ(settings().getInt("Charactor1"), 0);
        EXPECT_EQ(settings().getInt("Coins"), stored);
        // Clears the garage and its click sound away before the next pass builds them again under
        // the same names.
        scene().teardown();
    }
}

// --- the carousel ------------------------------------------------------------------------------------

struct WrapCase {
    // One row per garage: the index of its last model and the console text that comes before the
    // index on a step forward or back.
    Kind kind;
    int last;
    const char* nextLine;
    const char* prevLine;
};

class GarageWrap : public GarageTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(GarageWrap, NextFromTheLastShowsItemZeroAndPreviousFromZeroTheLast) {
    const WrapCase& c = GetParam();
    build(c.kind);
    EXPECT_EQ(shownModels(), std::vector<int>{0});
    // Walks through the whole list. A step within it is delayed, so the index is still the old one
    // right after the press and changes with the next frame.
    for (int i = 1; i <= c.last; ++i) {
        garage->NextModleBtn();
        EXPECT_EQ(garage->index(), i - 1) << "the step waits 0.001 s";
        frames(1);
        EXPECT_EQ(garage->index(), i);
        EXPECT_EQ(shownModels(), std::vector<int>{i});
        EXPECT_TRUE(console().contains(c.nextLine + std::to_string(i)));
    }
    garage->NextModleBtn();  // the wrap happens at once
    EXPECT_EQ(garage->index(), 0);
    EXPECT_EQ(shownModels(), std::vector<int>{0});
    EXPECT_EQ(state(), "owned");
    EXPECT_TRUE(console().contains(c.nextLine + std::string("0")));

    // Going back from item 0 also wraps at once, with no frame in between. The last item was never
    // bought, so the display has to change from owned to locked in the same call.
    garage->PreviousModleBtn();
    EXPECT_EQ(garage->index(), c.last);
    EXPECT_EQ(shownModels(), std::vector<int>{c.last});
    EXPECT_EQ(state(), "locked");
    EXPECT_TRUE(console().contains(c.prevLine + std::to_string(c.last)));

    garage->PreviousModleBtn();
    EXPECT_EQ(shownModels(), std::vector<int>{}) << "no model during the step back's wait";
    frames(1);
    EXPECT_EQ(garage->index(), c.last - 1);
    EXPECT_EQ(shownModels(), std::vector<int>{c.last - 1});
}

// The last index is one less than the default model count in build(): 3 for four robots, 2 for
// three vehicles or bikes.
INSTANTIATE_TEST_SUITE_P(Garages, GarageWrap,
                         ::testing::Values(WrapCase{Kind::Robot, 3, "Next Charactor no", "Prev Charactor no"},
                                           WrapCase{Kind::Vehicle, 2, "Next Car no", "Prev Car no"},
                                           WrapCase{Kind::Bike, 2, "Next Car no", "Prev Car no"}),
                         [](const auto& info) { return std::string(kindName(info.param.kind)); });

TEST_F(GarageTest, PressesThatLandDuringAStepNeverLeaveTheList) {
    build(Kind::Robot);
    stepTo(2);
    // Neither press has moved the index yet when the other arrives. The first step goes from 2 to
    // 3; the second finds the last robot and wraps to 0, where a check made only at the press
    // would have let it run on to 4.
    garage->NextModleBtn();  // both tested against robot 2
    garage->NextModleBtn();
    frames(1);
    EXPECT_EQ(garage->index(), 0) << "the second step, tested again when it ran, wrapped";
    EXPECT_EQ(shownModels(), std::vector<int>{0});

    // From robot 0 the forward step waits while the first step back wraps at once, so the delayed
    // steps run from an index they were not pressed on. The robot they end on is left open; what
    // must hold is an index from 0 to 3 and exactly that one model shown.
    garage->NextModleBtn();
    garage->PreviousModleBtn();
    garage->PreviousModleBtn();
    frames(2);
    EXPECT_GE(garage->index(), 0);
    EXPECT_LE(garage->index(), 3);
    EXPECT_EQ(shownModels(), std::vector<int>{garage->index()});
}

TEST_F(GarageTest, ABoughtNoticeGoesWithTheNextStepButTheLowCashNoticeStays) {
    // Exactly the price of robot 1: the first purchase leaves 0 coins, so the second is refused
    // and both notices are up together.
    settings().setInt("Coins", 15000);
    build(Kind::Robot);
    stepTo(1);
    garage->buy();
    garage->buy();  // owned now, but the button is not tested: the balance is too low
    EXPECT_TRUE(garage->purchasedText->activeSelf());
    EXPECT_TRUE(garage->lowCashText->activeSelf());
    // No frame runs after this press, so the bought notice is taken down by the press itself and
    // not by its three-second timer.
    garage->NextModleBtn();
    EXPECT_FALSE(garage->purchasedText->activeSelf());
    EXPECT_TRUE(garage->lowCashText->activeSelf());
}

// --- display states ----------------------------------------------------------------------------------

TEST_F(GarageTest, AFreshInstallShowsRobotZeroOwnedAndRobotOneLocked) {
    build(Kind::Robot);
    EXPECT_TRUE(garage->holder->activeSelf());
    EXPECT_EQ(state(), "owned");
    EXPECT_EQ(garage->cash->text, " 0");
    stepTo(1);
    EXPECT_EQ(state(), "locked");
    EXPECT_EQ(garage->cashRequired->text, "15,000");
    // Writing the key does not touch the display. CharactorCheck() reads the store again for the
    // robot on show and refreshes the buttons, the lock and the price.
    settings().setInt("Charactor1", 1);
    robot->CharactorCheck();
    EXPECT_EQ(state(), "owned");
    EXPECT_EQ(garage->cashRequired->text, "");
}

TEST_F(GarageTest, AGarageOpenedOnALockedItemShowsItLockedWithNoSelectButton) {
    Robot_Selected::c_no = 2;  // left there in an earlier visit of this run
    build(Kind::Robot);
    EXPECT_EQ(shownModels(), std::vector<int>{2});
    EXPECT_EQ(state(), "locked");
    EXPECT_EQ(garage->cashRequired->text, "20,000");
}

TEST_F(GarageTest, TheCoinLabelFollowsTheBalanceWhenTheGarageOpensAgain) {
    build(Kind::Vehicle);
    // The vehicle garage opens with the bare number, while the robot garage puts a space before
    // it.
    EXPECT_EQ(garage->cash->text, "0");
    panel->setActive(false);
    EXPECT_EQ(shownModels(), std::vector<int>{});
    EXPECT_TRUE(garage->holder->activeSelf()) << "the vehicle garage leaves its holder on";
    // The balance changes while the panel is off. The label is checked right after setActive(true)
    // with no frame run, so switching the panel on must be what refreshes it.
    settings().setInt("Coins", 2500);
    panel->setActive(true);
    EXPECT_EQ(garage->cash->text, "2500");
    EXPECT_EQ(shownModels(), std::vector<int>{0});
}

TEST_F(GarageTest, TheBikeGarageLeavesItsSelectButtonToTheAlternativeOne) {
    settings().setInt("Coins", 15000);
    build(Kind::Bike);
    EXPECT_EQ(garage->cash->text, "$ 15000");
    // While this alternative button is on, the garage must keep its own Select button off, even on
    // an owned bike.
    bike->tempSelectButton->setActive(true);
    stepTo(1);
    EXPECT_FALSE(garage->selectButton->activeSelf());
    // Steps from bike 1 to bike 2, the last one, so that the next press wraps to bike 0.
    garage->NextModleBtn();
    frames(1);
    garage->NextModleBtn();  // back to the owned bike 0
    EXPECT_FALSE(garage->buyButton->activeSelf());
    EXPECT_FALSE(garage->lockImage->activeSelf());
    EXPECT_FALSE(garage->selectButton->activeSelf());
}

TEST_F(GarageTest, AStoredIndexOutsideTheListIsBroughtBackWithOneWarning) {
    // With four models the highest valid index is 3. The shared field itself is corrected, not
    // just the model on show, so later reads get a valid index too.
    Robot_Selected::c_no = 7;
    build(Kind::Robot);
    EXPECT_EQ(Robot_Selected::c_no, 3);
    EXPECT_EQ(shownModels(), std::vector<int>{3});
    EXPECT_TRUE(
        console().contains("Robot_Selected on 'Garage': Robot_Selected.c_no 7 is outside Charactors_Model (4 "
                           "elements); using 3"));
}

struct PickCase {
    int pick;
    bool ownedKey;
    const char* state;  // "same": left as it was
    int index;          // afterwards
};

class GaragePick : public GarageTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(GaragePick, ADirectPickSetsTheIndexAndTheStateButNotTheModel) {
    const PickCase& c = GetParam();
    // Both keys get the same value, so one flag in the table serves the picks of robot 1 and of
    // robot 4.
    settings().setInt("Charactor1", c.ownedKey);
    settings().setInt("Charactor4", c.ownedKey);
    build(Kind::Robot, 5);
    // Robot 2 is a known starting point: its model must stay on show whatever is picked, and
    // "same" in the table therefore means "locked".
    stepTo(2);  // locked robot 2 shown
    robot->Select_Charactor(c.pick);
    EXPECT_EQ(Robot_Selected::c_no, c.index);
    EXPECT_EQ(shownModels(), std::vector<int>{2});
    EXPECT_EQ(state(), std::string(c.state) == "same" ? "locked" : c.state);
    EXPECT_TRUE(clickSound->isPlaying());
}

// The list has five models, so picks 0 to 4 are valid. -1 and 5 lie just outside and must leave
// the index at 2, though the click still sounds.
INSTANTIATE_TEST_SUITE_P(Table, GaragePick,
                         ::testing::Values(PickCase{0, false, "owned", 0}, PickCase{1, false, "locked", 1},
                                           PickCase{1, true, "owned", 1}, PickCase{4, true, "same", 4},
                                           PickCase{4, false, "locked", 4}, PickCase{-1, true, "same", 2},
                                           PickCase{5, true, "same", 2}));

// --- select ------------------------------------------------------------------------------------------

struct FamilyCase {
    int family;
    bool vehicles, bikes;
};

class RobotSelect : public GarageTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(RobotSelect, SelectOpensTheNextGarageByFamily) {
    // The stored family decides which panel the Select action opens. Both panels start switched
    // off, so a family that opens neither leaves both checks false.
    settings().setInt("PreMode", GetParam().family);
    build(Kind::Robot);
    robot->Charactors_Selected();
    EXPECT_EQ(robot->ambulanceSelection->activeSelf(), GetParam().vehicles);
    EXPECT_EQ(robot->bikeSelection->activeSelf(), GetParam().bikes);
    EXPECT_TRUE(clickSound->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Families, RobotSelect,
                         ::testing::Values(FamilyCase{1, true, false}, FamilyCase{5, true, false},
                                           FamilyCase{2, false, true}, FamilyCase{0, false, false},
                                           FamilyCase{4, false, false}));

TEST_F(GarageTest, TheBikeStripsFollowProgress) {
    build(Kind::Bike);
    // The strips change over at 30: 29 still shows the level strip, 30 shows the robot strip.
    // Going back to 0 afterwards proves that the level strip can return. Its parent is checked
    // too, because a child is not visible under an inactive parent.
    for (auto [levels, levelStrip] : {std::pair{29, true}, std::pair{30, false}, std::pair{0, true}}) {
        settings().setInt("levels", levels);
        bike->Robot_levelSelection();
        EXPECT_EQ(bike->LevelSelection->activeSelf(), levelStrip) << levels;
        EXPECT_EQ(bike->LevelSelection->parent()->activeSelf(), levelStrip) << levels;
        EXPECT_EQ(bike->RobotSelection->activeSelf(), !levelStrip) << levels;
    }
}

// The play scenes of the garages, in a build list of a test content folder.
class GarageLoading : public GarageTest {
  protected:
    void SetUp() override {
        GarageTest::SetUp();
        namespace fs = std::filesystem;
        // The scene files and their list have to be on disk before loadBuildList() reads the
        // folder. The list leaves out "SpeedGamePlay", which the bike test relies on.
        fs::create_directories(dir.file("scenes"));
        std::ofstream(dir.file("scenes/build.json"))
            << R"({"scenes": [{"name": "Start", "file": "start.json"},
            {"name": "VokNightCity", "file": "city.json"}]})";
        for (const char* f : {"start.json", "city.json"})
            std::ofstream(dir.file(std::string("scenes/") + f)) << R"({"objects": [{"name": "Marker"}]})";
        ASSERT_TRUE(engine->scenes().loadBuildList(dir.path()));
        ASSERT_TRUE(engine->scenes().loadSceneNow("Start"));
    }
    TempDir dir{"nr-garage"};
};

TEST_F(GarageLoading, VehicleSelectShowsTheLoadingPanelAndStartsTheMissionEightSecondsLater) {
    build(Kind::Vehicle);
    // The cast holds because build(Kind::Vehicle) has just put a Vehicleselect into garage.
    static_cast<Vehicleselect*>(garage)->Cars_Selected();
    EXPECT_TRUE(garage->loadingPanel->activeSelf());
    EXPECT_TRUE(clickSound->isPlaying());
    // The times add up from the press: the bar is at 0 after 0.45 s and at 1 after 0.55 s, the old
    // scene is still active after 7.9 s and the mission has replaced it by 8.05 s.
    runFor(0.45);
    EXPECT_FLOAT_EQ(garage->load->value(), 0);
    runFor(0.1);
    EXPECT_FLOAT_EQ(garage->load->value(), 1);
    runFor(7.35);
    EXPECT_EQ(engine->scenes().activeSceneName(), "Start");
    runFor(0.15);
    EXPECT_EQ(engine->scenes().activeSceneName(), "VokNightCity");
}

TEST_F(GarageLoading, BikeSelectAsksForTheBikeCityWhichThisBuildLacks) {
    build(Kind::Bike);
    bike->Cars_Selected();
    runFor(7.9);
    EXPECT_TRUE(garage->loadingPanel->activeSelf());
    // Nothing may be reported at 7.9 s, which shows that the scene is asked for only when the wait
    // is over and not at the press.
    EXPECT_FALSE(console().contains("scene manager: no scene \"SpeedGamePlay\" in the build list"));
    runFor(0.15);
    EXPECT_TRUE(console().contains("scene manager: no scene \"SpeedGamePlay\" in the build list"));
    EXPECT_EQ(engine->scenes().activeSceneName(), "Start");
    // The garage comes back rather than a loading panel that never ends.
    EXPECT_FALSE(garage->loadingPanel->activeSelf());
    EXPECT_FLOAT_EQ(garage->load->value(), 0);
    // A count of zero means that the routine filling the bar has ended as well; otherwise the bar
    // would climb again after its reset to 0.
    EXPECT_EQ(garage->runningCoroutines(), 0);
    EXPECT_TRUE(garage->unavailableNotice->activeSelf());
    // The notice came up about 8 s after the press and lasts three seconds, so by 11.15 s it must
    // be gone.
    runFor(3.1);
    EXPECT_FALSE(garage->unavailableNotice->activeSelf());
}

}  // namespace
}  // namespace nr::test

// The family screen, the sub-mode screen and the bike entry: what each family press stores and starts,
// the unlocks by progress, the picture sets, and the random bike level.

#include "../platform/EngineFixture.h"

#include "frontend/BikeMode.h"
#include "frontend/ModeSelection.h"
#include "frontend/Vok52PreMode.h"
#include "platform/scene/Registry.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nr::test {
namespace {

// Builds the family screen, the bike entry and the sub-mode screen in one scene, then checks what
// a press stores, which scene it asks for, and how stored progress shapes the buttons and
// pictures. build() wires the parts under a detached root, sets it live and runs one frame, so
// progress that must shape the screens goes into the settings store before that call. The sub-mode
// object stays inactive through build(), and tests that look at it activate it afterwards. Results
// are read from the store, the components' own state and the console text.
class ModeScreens : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        // The registry is reached through a static get() and not through the engine, so shared
        // fields changed by an earlier test could otherwise carry over into this one.
        Registry::get().resetSharedFields();
    }

    /// A locked family or sub-mode button: a Button that cannot be pressed and a "Lock" child.
    SceneObject* lockedButton(const std::string& name, SceneObject* parent) {
        SceneObject* o = scene().createDetached(name, parent);
        // Starting closed matters: a button that later reads as unlocked was opened by the screen
        // and not by this setup.
        o->addComponent<Button>()->interactable = false;
        scene().createDetached("Lock", o);
        return o;
    }
    static bool unlocked(SceneObject* o) {
        // Both halves must agree, so a button that can be pressed but still shows its lock counts
        // as locked. The object needs a Button and a "Lock" child, because both results are used
        // without a null check.
        return o->getComponent<Button>()->interactable && !o->findChild("Lock")->activeSelf();
    }

    /// The family screen with its bike entry, and the sub-mode screen with three pictures.
    void build() {
        root = scene().createDetached("Screens");
        SceneObject* families = scene().createDetached("Families", root);
        family = families->addComponent<Vok52PreMode>();
        family->mode2 = lockedButton("Fire", families);
        family->mode4 = lockedButton("Training", families);
        family->loadingPanel = scene().createDetached("Loading", families);
        // Hidden at the start, as is the notice below, so that seeing either one later is the
        // result of a press.
        family->loadingPanel->setActive(false);
        family->slider = scene().createDetached("Bar", families)->addComponent<Slider>();
        family->unavailableNotice = scene().createDetached("Unavailable", families);
        family->unavailableNotice->setActive(false);

        SceneObject* entry = scene().createDetached("Bike Entry", root);
        bike = entry->addComponent<BikeMode>();
        // Goes through the addresses of the fields so that each of the eight gets its own object.
        // They share the name "Part", so a test can tell them apart only through the fields.
        for (SceneObject** f : {&bike->BikeButton1, &bike->BikeButton2, &bike->Back1, &bike->Back2,
                                &bike->Select1, &bike->Select2, &bike->Back3, &bike->Back4})
            *f = scene().createDetached("Part", entry);

        SceneObject* modes = scene().createDetached("Sub-modes", root);
        // Activation is kept for the tests: they can still change the picture lists after build()
        // and see the change take effect when the screen opens.
        modes->setActive(false);
        sub = modes->addComponent<ModeSelection>();
        sub->mode4 = lockedButton("Mode 4", modes);
        for (int i = 0; i < 3; ++i) {
            Image* img = scene().createDetached("Mode " + std::to_string(i), modes)->addComponent<Image>();
            // "blank" marks a picture that was not replaced, which the picture tests look for.
            img->sprite = "blank";
            sub->sourceModes.push_back(img);
        }
        sub->ambulanceModes = {"ambulance_a", "ambulance_b", "ambulance_c"};
        sub->bikeModes = {"bike_a", "bike_b", "bike_c"};
        sub->firemode = {"fire_a", "fire_b", "fire_c"};
        // Comes after the wiring, so the components already have their fields when they start; the
        // single frame then lets them do their first-frame work.
        scene().goLive({root});
        frames(1);
    }
    std::vector<std::string> pictures() const {
        std::vector<std::string> out;
        for (Image* i : sub->sourceModes) out.push_back(i->sprite);
        return out;
    }
    // Back3 goes with the first set and Back4 with the second. A mix of the two sets fails this
    // check and setTwoShown() alike, which is why the unlock test asks both.
    bool setOneShown() const {
        return bike->BikeButton1->activeSelf() && bike->Back1->activeSelf() && bike->Select1->activeSelf() &&
               bike->Back3->activeSelf() && !bike->BikeButton2->activeSelf() && !bike->Back2->activeSelf() &&
               !bike->Select2->activeSelf() && !bike->Back4->activeSelf();
    }
    bool setTwoShown() const {
        return !bike->BikeButton1->activeSelf() && !bike->Back1->activeSelf() &&
               !bike->Select1->activeSelf() && !bike->Back3->activeSelf() &&
               bike->BikeButton2->activeSelf() && bike->Back2->activeSelf() && bike->Select2->activeSelf() &&
               bike->Back4->activeSelf();
    }
    SettingsStore& settings() { return engine->settings(); }

    SceneObject* root = nullptr;
    Vok52PreMode* family = nullptr;
    BikeMode* bike = nullptr;
    ModeSelection* sub = nullptr;
};

// One press and its expected outcome. The stored number can differ from the pressed one: pressing
// 3 stores 2.
struct FamilyCase {
    int pressed;
    int stored;         // "PreMode" afterwards
    const char* scene;  // asked for 5 s later; nullptr: nothing loads
    bool drawsBikeLevel;
};

class FamilyChoice : public ModeScreens, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(FamilyChoice, EachFamilyStoresItsNumberAndOnlyFireAndTrainingStartAfterFiveSeconds) {
    const FamilyCase& c = GetParam();
    build();
    family->SelectMode(c.pressed);
    EXPECT_EQ(settings().getInt("PreMode"), c.stored);
    EXPECT_EQ(family->loadingPanel->activeSelf(), c.scene != nullptr);
    EXPECT_EQ(family->isLoad, c.scene != nullptr);
    if (c.drawsBikeLevel) {
        EXPECT_GE(settings().getInt("BikeCurrentLevel"), 5);
        EXPECT_LE(settings().getInt("BikeCurrentLevel"), 27);
    } else {
        // Nothing wrote this key, and a missing number reads as 0. As 0 lies outside 5 to 27, it
        // shows that no level was drawn.
        EXPECT_EQ(settings().getInt("BikeCurrentLevel"), 0);
    }
    // The console line is the evidence that a load was asked for, since the scene itself cannot
    // open here. Without a scene the string stays empty and the guarded checks below skip it.
    const std::string asked =
        c.scene ? std::string("scene manager: no scene \"") + c.scene + "\" in the build list" : "";
    // The two runs bracket the delay: no request by 4.9 s, and one by 5.05 s.
    runFor(4.9);
    if (c.scene) EXPECT_FALSE(console().contains(asked));
    runFor(0.15);
    if (c.scene) EXPECT_TRUE(console().contains(asked));
    // This build has neither scene: the family screen comes back, with the notice.
    EXPECT_FALSE(family->loadingPanel->activeSelf());
    EXPECT_FALSE(family->isLoad);
    EXPECT_EQ(family->unavailableNotice->activeSelf(), c.scene != nullptr);
    // No load may stay scheduled, or it would fire again after the screen has come back.
    EXPECT_FALSE(family->isInvoking("LoadScene"));
}

INSTANTIATE_TEST_SUITE_P(Table, FamilyChoice,
                         ::testing::Values(FamilyCase{1, 1, nullptr, false}, FamilyCase{2, 2, nullptr, false},
                                           FamilyCase{3, 2, "SpeedGamePlay", true},
                                           FamilyCase{4, 4, "SpeedTraining", false},
                                           FamilyCase{5, 5, nullptr, false}),
                         [](const auto& info) { return "Family" + std::to_string(info.param.pressed); });

TEST_F(ModeScreens, TheFireFamilysBikeLevelCoversFiveToTwentySevenAndNothingElse) {
    build();
    std::set<int> seen;
    // The range holds 27 - 5 + 1 = 23 levels. With an even draw, the chance that 400 presses miss
    // one of them is below one in a million. Each press draws again even though a load is already
    // pending.
    for (int i = 0; i < 400; ++i) {
        family->SelectMode(3);
        seen.insert(settings().getInt("BikeCurrentLevel"));
    }
    EXPECT_EQ(*seen.begin(), 5);
    EXPECT_EQ(*seen.rbegin(), 27);
    EXPECT_EQ(seen.size(), 23u);
}

TEST_F(ModeScreens, TheBarCreepsByAFixedStepEveryFrameOnceALoadIsScheduled) {
    build();
    // Leaves plenty of room above the expected 0.12, so the slider's upper limit cannot hide a
    // step that is too large.
    family->slider->maxValue = 10;
    frames(10);
    EXPECT_FLOAT_EQ(family->slider->value(), 0);
    family->SelectMode(4);
    // 60 frames of 1/30 s make 2 s, well before the load at 5 s. The bar gains 0.12 / 60 = 0.002 a
    // frame.
    frames(60, 1.0 / 30);  // per frame, whatever the frame time
    EXPECT_NEAR(family->slider->value(), 0.12f, 1e-4);
}

// Stored progress and the state expected from it. The rows sit on the limits: raising fireLevels
// from 28 to 29 opens both mode4 buttons, and raising levels from 29 to 30 switches the bike entry
// to its first set.
struct UnlockCase {
    int levels, bikeLevels, fireLevels;
    bool mode2, mode4, subMode4, setOne;
};

class ProgressUnlock : public ModeScreens, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(ProgressUnlock, LateButtonsOpenOnlyWithTheirProgress) {
    const UnlockCase& c = GetParam();
    // Written before build(), because the family screen and the bike entry are not reopened before
    // they are checked.
    settings().setInt("levels", c.levels);
    settings().setInt("BikeLevels", c.bikeLevels);
    settings().setInt("fireLevels", c.fireLevels);
    build();
    sub->object()->setActive(true);
    EXPECT_EQ(unlocked(family->mode2), c.mode2);
    EXPECT_EQ(unlocked(family->mode4), c.mode4);
    EXPECT_EQ(unlocked(sub->mode4), c.subMode4);
    EXPECT_EQ(setOneShown(), c.setOne);
    EXPECT_EQ(setTwoShown(), !c.setOne);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressUnlock,
                         ::testing::Values(UnlockCase{0, 0, 0, false, false, false, false},
                                           UnlockCase{9, 0, 0, false, false, false, false},
                                           UnlockCase{29, 0, 0, true, false, false, false},
                                           UnlockCase{29, 29, 28, true, false, false, false},
                                           UnlockCase{29, 29, 29, true, true, true, false},
                                           UnlockCase{30, 0, 0, true, false, false, true}));

TEST_F(ModeScreens, TheBikeEntryStoresTheBikeFamily) {
    build();
    bike->TempMode();
    EXPECT_EQ(settings().getInt("PreMode"), 2);
}

// An empty family means that "PreMode" is never written, which is a different case from storing a
// number without pictures.
struct PictureCase {
    std::optional<int> family;
    std::vector<std::string> shown;
};

class PictureSets : public ModeScreens, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureSets, TheSubModeScreenWearsTheChosenFamilysPictures) {
    if (GetParam().family) settings().setInt("PreMode", *GetParam().family);
    build();
    sub->object()->setActive(true);
    EXPECT_EQ(pictures(), GetParam().shown);
}

// Family 3 has its own pictures, yet SelectMode(3) stores 2, so this row is reached by writing 3
// straight into the store.
INSTANTIATE_TEST_SUITE_P(Table, PictureSets,
                         ::testing::Values(PictureCase{std::nullopt, {"blank", "blank", "blank"}},
                                           PictureCase{1, {"ambulance_a", "ambulance_b", "ambulance_c"}},
                                           PictureCase{2, {"bike_a", "bike_b", "bike_c"}},
                                           PictureCase{3, {"fire_a", "fire_b", "fire_c"}},
                                           PictureCase{4, {"blank", "blank", "blank"}},
                                           PictureCase{5, {"blank", "blank", "blank"}}));

TEST_F(ModeScreens, AShortPictureSetDressesWhatItCanAndSaysSo) {
    settings().setInt("PreMode", 2);
    build();
    // Shortened between build() and activation, so the single entry dresses the first button and
    // the other two keep "blank".
    sub->bikeModes = {"bike_a"};
    sub->object()->setActive(true);
    EXPECT_EQ(pictures(), (std::vector<std::string>{"bike_a", "blank", "blank"}));
    EXPECT_TRUE(
        console().contains("ModeSelection on 'Screens/Sub-modes': bikeModes has 1 pictures for 3 buttons; "
                           "the rest keep theirs"));
}

TEST_F(ModeScreens, ASubModePressStoresItAndNothingElse) {
    build();
    sub->object()->setActive(true);
    sub->SelectMode(3);
    EXPECT_EQ(settings().getInt("Mode"), 3);
    // Gives any delayed work two frames to show up before the family number is checked; it still
    // reads 0 because nothing stored it.
    frames(2);
    EXPECT_EQ(settings().getInt("PreMode"), 0);
}

}  // namespace
}  // namespace nr::test

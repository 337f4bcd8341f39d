// The settings screen's keys: stored, read back within their ranges, and put to work at every start and
// at every change, each on what it drives (sound buses, steering and sticks, the picture, the touch
// controls).

#include "../platform/ConsoleMatch.h"
#include "../platform/EngineFixture.h"
#include "../platform/TempDir.h"

#include "core/GameKeys.h"
#include "frontend/PlayerSettings.h"
#include "frontend/TouchLayout.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/input/Input.h"
#include "platform/services/Application.h"
#include "platform/services/SettingsCommand.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

#include <gmock/gmock.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace nr::test {
namespace {

using ::testing::HasSubstr;

// Checks the player's options from both ends: the number kept for a key, and what that number does
// to a running engine. playerSettings::change is the path of a change made during play and shows
// its effect before a frame has run on sound and picture, while keys::write is used where a stored
// number alone matters. Results are read where they arrive: the audio recorder's live voices, the
// display hook, the UI rectangles and the input axes. Tests on a fixture use its engine; the two
// on command and start work on a temporary data directory instead.
class PlayerSettingsTest : public QuietEngineTest {};

// Reading has two forms: read gives back the stored number untouched, even when it is out of
// range, and readInRange brings it into range on the way out. A stored 250 for masterVolume thus
// reads 250 by the first and 100 by the second.
TEST_F(PlayerSettingsTest, KeysReadTheirDefaultUntilWrittenAndComeBackWithinTheirRange) {
    EXPECT_EQ(keys::read(keys::masterVolume), 100);
    EXPECT_EQ(keys::read(keys::renderShare), 0);
    EXPECT_EQ(keys::read(keys::levels), 0);
    struct Case {
        const keys::Key& key;
        int stored, inRange;
    };
    // renderShare allows 0 or 50 to 100, so its range has a gap. The rows fix both ways out of it:
    // 20 falls to 0 and 30 rises to 50. A negative share ends at 0, not at 50.
    const Case cases[] = {
        {keys::masterVolume, 40, 40},    {keys::masterVolume, 250, 100}, {keys::musicVolume, -3, 0},
        {keys::renderShare, 0, 0},       {keys::renderShare, 20, 0},     {keys::renderShare, 30, 50},
        {keys::renderShare, 130, 100},   {keys::renderShare, -9, 0},     {keys::fullscreen, 7, 1},
        {keys::steerSensitivity, 0, 50}, {keys::deadZone, 90, 50},       {keys::touchSize, 149, 149},
    };
    for (const Case& c : cases) {
        keys::write(c.key, c.stored);
        EXPECT_EQ(keys::read(c.key), c.stored) << c.key.name;
        EXPECT_EQ(keys::readInRange(c.key), c.inRange) << c.key.name << " " << c.stored;
    }
}

// The command is stricter than readInRange: a share of 20 is refused with exit code 2 and a
// message naming the allowed values, rather than brought to 0.
TEST(PlayerSettingsCommand, GetShowsTheDefaultOfAKeyNeverWrittenAndSetRefusesAShareBelowHalf) {
    // Echo belongs to the shared console, so it is switched back on at the end. The checks between
    // are all EXPECT, which lets a failing one still reach that line.
    console().setEcho(false);
    console().clearRecord();
    TempDir dir;
    std::ostringstream out;
    EXPECT_EQ(runSettingsCommand({"get", "masterVolume"}, dir.path(), false, keys::kAll, out), 0);
    EXPECT_EQ(out.str(), "100\n");
    EXPECT_EQ(runSettingsCommand({"set", "renderShare", "20"}, dir.path(), false, keys::kAll, out), 2);
    EXPECT_TRUE(logged({"renderShare", "0 or a whole number from 50 to 100", "\"20\""}));
    EXPECT_EQ(runSettingsCommand({"set", "renderShare", "0"}, dir.path(), false, keys::kAll, out), 0);
    EXPECT_EQ(runSettingsCommand({"set", "renderShare", "75"}, dir.path(), false, keys::kAll, out), 0);
    // The stream gathers the output of every command so far, and the "100" of the first get would
    // otherwise stand before the "75" compared below.
    out.str("");
    EXPECT_EQ(runSettingsCommand({"get", "renderShare"}, dir.path(), false, keys::kAll, out), 0);
    EXPECT_EQ(out.str(), "75\n");
    console().setEcho(true);
}

// Two engines run one after the other on the same directory. The inner block ends the first before
// the second is built, so what the second shows must have come from storage.
TEST(PlayerSettingsStart, AFreshInstallPlaysAsBeforeAndStoredValuesAreInForceFromTheStart) {
    TempDir dir;
    {
        Engine fresh(EngineOptions{.dataDir = dir.path()});
        EXPECT_FLOAT_EQ(fresh.audio().busVolume(AudioBus::Effects), 1);
        EXPECT_FLOAT_EQ(fresh.audio().busVolume(AudioBus::Music), 1);
        EXPECT_EQ(fresh.input().controlOptions(), ControlOptions{});
        EXPECT_EQ(fresh.application().display(), DisplayOptions{});
        // The list holds pointers so that each write gets the key object itself. The defaults are
        // checked above, before these numbers are stored.
        for (auto [k, v] : std::vector<std::pair<const keys::Key*, int>>{{&keys::masterVolume, 50},
                                                                         {&keys::musicVolume, 40},
                                                                         {&keys::effectsVolume, 80},
                                                                         {&keys::renderShare, 70},
                                                                         {&keys::fullscreen, 1},
                                                                         {&keys::steerSensitivity, 150},
                                                                         {&keys::deadZone, 35},
                                                                         {&keys::touchSize, 120},
                                                                         {&keys::touchLeft, 1}})
            keys::write(*k, v);
    }
    Engine next(EngineOptions{.dataDir = dir.path()});
    // The bus volume is the product of master and music: 50% of 40% gives 0.2. Effects below get
    // 50% of 80%, which is 0.4.
    EXPECT_FLOAT_EQ(next.audio().busVolume(AudioBus::Music), 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(next.audio().busVolume(AudioBus::Effects), 0.5f * 0.8f);
    const ControlOptions& c = next.input().controlOptions();
    EXPECT_FLOAT_EQ(c.steerSensitivity, 1.5f);
    EXPECT_FLOAT_EQ(c.stickDeadZone, 0.35f);
    EXPECT_FLOAT_EQ(c.touchScale, 1.2f);
    EXPECT_TRUE(c.touchLeftHanded);
    EXPECT_TRUE(next.application().display().fullscreen);
    EXPECT_FLOAT_EQ(next.application().display().resolutionShare, 0.7f);
}

// No frame runs in this test, so each change has to reach the voices that are already playing
// within the call itself.
TEST_F(PlayerSettingsTest, VolumesScaleTheirBusAtOnceUnderTheSoundSwitch) {
    // Starts a looping voice, so that it is still live at each later check. Its own volume of 0.5
    // is a further factor in every expected product.
    auto source = [&](const char* clip, AudioBus bus) {
        auto* s = scene().createObject(clip)->addComponent<AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->bus = bus;
        s->volume = 0.5f;
        s->play();
        return s;
    };
    AudioSource* music = source("engine", AudioBus::Music);
    AudioSource* effects = source("siren", AudioBus::Effects);
    // Looks at what the backend was given rather than at the component. The -1 for a clip without
    // a live voice keeps a stopped sound from passing as one muted to 0.
    auto heard = [&](const char* clip) {
        for (const auto& v : engine->audio().recorder()->live())
            if (v.clip == clip) return v.params.volume;
        return -1.0f;
    };
    playerSettings::change(keys::musicVolume, 40);
    EXPECT_FLOAT_EQ(heard("engine"), 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(heard("siren"), 0.5f);
    // Master multiplies both buses: music falls to 0.5 * 0.5 * 0.4 = 0.1 and the siren to 0.25.
    playerSettings::change(keys::masterVolume, 50);
    EXPECT_FLOAT_EQ(music->effectiveVolume(), 0.5f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(heard("siren"), 0.5f * 0.5f);
    playerSettings::change(keys::effectsVolume, 0);
    // An answer of 0 and not -1 also shows that the voice stays live while its bus is silent.
    EXPECT_FLOAT_EQ(heard("siren"), 0);
    // The sound switch mutes and unmutes over the volumes, which it leaves as they are.
    engine->audio().setMasterVolume(0);
    EXPECT_FLOAT_EQ(heard("engine"), 0);
    engine->audio().setMasterVolume(1);
    // Music is back at 0.1, so the switch has kept neither volume from returning. The siren stays
    // silent below because its own bus is still at 0.
    EXPECT_FLOAT_EQ(heard("engine"), 0.5f * 0.5f * 0.4f);
    EXPECT_EQ(keys::read(keys::sound), 0);
    EXPECT_FLOAT_EQ(effects->effectiveVolume(), 0);
}

TEST_F(PlayerSettingsTest, ThePictureSettingsReachTheWindowEachWithoutUndoingTheOther) {
    std::vector<DisplayOptions> told;
    engine->application().setDisplayHook([&](const DisplayOptions& d) { told.push_back(d); });
    // Setting the hook calls it at once with the current options. Later counts build on this first
    // entry, hence the ASSERT.
    ASSERT_EQ(told.size(), 1u);  // the window learns the options when it appears
    playerSettings::change(keys::renderShare, 80);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_FLOAT_EQ(told.back().resolutionShare, 0.8f);
    EXPECT_FALSE(told.back().fullscreen);
    // F11 goes full screen for this run; a change of the resolution keeps it so.
    engine->application().setDisplay({true, 0.8f});
    // Full screen was set past the keys here, so a change of the share must start from the options
    // in force and replace the share alone.
    playerSettings::change(keys::renderShare, 0);
    EXPECT_TRUE(told.back().fullscreen);
    EXPECT_FLOAT_EQ(told.back().resolutionShare, 0);
    // Full screen came from setDisplay and not from a change of its key; a change to 0 must turn
    // it off all the same.
    playerSettings::change(keys::fullscreen, 0);
    EXPECT_FALSE(told.back().fullscreen);
    EXPECT_EQ(keys::read(keys::fullscreen), 0);
    const size_t n = told.size();
    playerSettings::change(keys::masterVolume, 30);  // not the picture's: the window hears nothing
    EXPECT_EQ(told.size(), n);
}

// The on-screen controls of a HUD: a stick bottom left (with its knob), pedals bottom right, and a clock
// at the top that is not a control.
class TouchLayoutTest : public EngineTest {
  protected:
    // Builds the design layout that the tests return to. The blocks hang directly under the HUD,
    // while knob and gas pedal sit one level deeper, to show that a block's contents are treated
    // along with it.
    void SetUp() override {
        EngineTest::SetUp();
        hud = scene().createObject("UI");
        hud->addComponent<UIRect>();
        layout = hud->addComponent<TouchLayout>();
        stick = block("Stick", {0, 0}, {0, 0}, {70, 70});
        stick->addComponent<Joystick>();
        knob = scene().createObject("Knob");
        knob->setParent(stick);
        auto* k = knob->addComponent<UIRect>();
        // An anchor away from the middle makes mirroring visible, since 0.5 would map onto itself.
        k->anchorMin = k->anchorMax = {0.2f, 0.5f};
        k->anchoredPosition = {15, 0};
        // The pedal block carries no control of its own. It counts as one through the HoldButton
        // on its child.
        pedals = block("Pedals", {1, 0}, {1, 0}, {-50, 50});
        SceneObject* gas = scene().createObject("Gas");
        gas->setParent(pedals);
        gas->addComponent<UIRect>();
        gas->addComponent<HoldButton>();
        gasLabel = gas->addComponent<Text>();
        gasLabel->fontSize = 30;
        clock = block("Clock", {0.5f, 1}, {0.5f, 1}, {-200, -30});
    }
    // Pivot and anchor share a corner, so pos is the margin between that corner of the block and
    // the same corner of the HUD. The size stays at the UIRect default, which the tests read as
    // 100 by 100.
    SceneObject* block(const char* name, Vec2 amin, Vec2 amax, Vec2 pos) {
        SceneObject* o = scene().createObject(name);
        o->setParent(hud);
        auto* r = o->addComponent<UIRect>();
        r->anchorMin = amin;
        r->anchorMax = amax;
        r->pivot = amin;
        r->anchoredPosition = pos;
        return o;
    }
    static UIRect& rect(SceneObject* o) { return *o->getComponent<UIRect>(); }
    // Hands the options straight to the input, without storing a key, and runs one frame so that
    // the layout can take them up before the checks.
    void set(float scale, bool left) {
        ControlOptions o;
        o.touchScale = scale;
        o.touchLeftHanded = left;
        engine->input().setControlOptions(o);
        frames(1);
    }

    SceneObject *hud = nullptr, *stick = nullptr, *knob = nullptr, *pedals = nullptr, *clock = nullptr;
    TouchLayout* layout = nullptr;
    Text* gasLabel = nullptr;
};

// Mirroring turns an anchor or pivot x into 1 - x and changes the sign of the x offset; the scale
// multiplies offsets, sizes, stick radius and font size. For the stick, x = 70 becomes -(70 * 1.5)
// = -105.
TEST_F(TouchLayoutTest, LeftHandedMirrorsTheControlBlocksAndTheirContentsAndSizeScalesThem) {
    frames(1);
    set(1.5f, true);
    EXPECT_EQ(rect(stick).anchorMin, (Vec2{1, 0}));
    EXPECT_EQ(rect(stick).pivot, (Vec2{1, 0}));
    EXPECT_EQ(rect(stick).anchoredPosition, (Vec2{-105, 105}));  // the margin grows with the block
    EXPECT_EQ(rect(stick).sizeDelta, (Vec2{150, 150}));
    EXPECT_FLOAT_EQ(stick->getComponent<Joystick>()->radius, 150);
    EXPECT_NEAR(rect(knob).anchorMin.x, 0.8f, 1e-6);
    // The knob inside the block is mirrored and scaled too: 15 * 1.5 = 22.5, with the sign turned.
    EXPECT_EQ(rect(knob).anchoredPosition, (Vec2{-22.5f, 0}));
    EXPECT_EQ(rect(pedals).anchorMax, (Vec2{0, 0}));
    EXPECT_EQ(rect(pedals).anchoredPosition, (Vec2{75, 75}));
    EXPECT_EQ(gasLabel->fontSize, 45);
    // Not a control: left as designed.
    EXPECT_EQ(rect(clock).anchorMin, (Vec2{0.5f, 1}));
    EXPECT_EQ(rect(clock).anchoredPosition, (Vec2{-200, -30}));
    EXPECT_EQ(rect(clock).sizeDelta, (Vec2{100, 100}));

    // A size change alone keeps the side; then back to the design's values exactly.
    set(0.5f, true);
    // Worked out from the design's 70, giving 35. Scaling the current 105 would give 52.5, and
    // errors would pile up with each change.
    EXPECT_EQ(rect(stick).anchoredPosition, (Vec2{-35, 35}));
    EXPECT_EQ(gasLabel->fontSize, 15);
    set(1, false);
    EXPECT_EQ(rect(stick).anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(rect(stick).anchoredPosition, (Vec2{70, 70}));
    EXPECT_EQ(rect(knob).anchorMin, (Vec2{0.2f, 0.5f}));
    EXPECT_EQ(rect(pedals).anchorMin, (Vec2{1, 0}));
    EXPECT_EQ(rect(pedals).sizeDelta, (Vec2{100, 100}));
    EXPECT_EQ(gasLabel->fontSize, 30);
    EXPECT_FLOAT_EQ(stick->getComponent<Joystick>()->radius, 100);
}

// A block whose children are plain Buttons has to be named in blocks to be moved. The unlisted
// clock shows that the list does not draw in its neighbours.
TEST_F(TouchLayoutTest, ListedBlocksOfPlainButtonsGoWithTheControls) {
    SceneObject* guns = block("Guns", {1, 0}, {1, 0}, {-50, 330});
    SceneObject* fire = scene().createObject("Fire");
    fire->setParent(guns);
    fire->addComponent<UIRect>()->anchoredPosition = {-20, 0};
    fire->addComponent<Button>();
    layout->blocks = {guns};
    frames(1);
    set(1, true);
    EXPECT_EQ(rect(guns).anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(rect(guns).anchoredPosition, (Vec2{50, 330}));
    EXPECT_EQ(rect(fire).anchoredPosition, (Vec2{20, 0}));
    EXPECT_EQ(rect(clock).anchoredPosition, (Vec2{-200, -30}));
}

// Plain mirroring would put turn left at -60 and turn right at -240, with their places swapped.
// Listed in order, they exchange these offsets.
TEST_F(TouchLayoutTest, ARowListedInOrderStillReadsLeftToRightWhenMirrored) {
    // turn left and turn right, bottom left; on the right hand side, left must stay left of right
    SceneObject* turnLeft = block("Turn Left", {0, 0}, {0, 0}, {60, 430});
    SceneObject* turnRight = block("Turn Right", {0, 0}, {0, 0}, {240, 430});
    turnLeft->addComponent<HoldButton>();
    turnRight->addComponent<HoldButton>();
    layout->inOrder = {turnLeft, turnRight};
    frames(1);
    set(1, true);
    EXPECT_EQ(rect(turnLeft).anchorMin, (Vec2{1, 0}));
    EXPECT_EQ(rect(turnLeft).anchoredPosition, (Vec2{-240, 430}));
    EXPECT_EQ(rect(turnRight).anchoredPosition, (Vec2{-60, 430}));
    EXPECT_EQ(rect(stick).anchoredPosition, (Vec2{-70, 70}));  // not in the row
    set(1, false);
    EXPECT_EQ(rect(turnLeft).anchoredPosition, (Vec2{60, 430}));
    EXPECT_EQ(rect(turnRight).anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(rect(turnRight).anchoredPosition, (Vec2{240, 430}));
}

// The options change while the HUD is inactive, so the layout has to pick up the current ones when
// it is switched on, without a further change.
TEST_F(TouchLayoutTest, AHudThatAppearsLaterStartsInTheStoredLayout) {
    hud->setActive(false);
    set(1.2f, true);
    hud->setActive(true);
    frames(1);
    EXPECT_EQ(rect(stick).anchorMin, (Vec2{1, 0}));
    EXPECT_NEAR(rect(stick).sizeDelta.x, 120, 1e-3);
}

// The on-screen stick steers on the same curve as the gamepad's stick: a half push answers 0.5^(1/s) at
// sensitivity s, a full push is full lock at any, and only the steering axis is bent.
TEST_F(PlayerSettingsTest, TheOnScreenStickSteersOnTheSensitivityCurve) {
    Joystick* stick = scene().createObject("Stick")->addComponent<Joystick>();
    // With a radius of 100, a drag distance reads directly as percent of a full push.
    stick->radius = 100;
    Input& in = engine->input();
    struct Case {
        int sensitivity;  // the stored value, percent
        float dx, dy;
        float horizontal;
    };
    // At 200% the exponent is 1/2, so 0.5 becomes 0.7071 and 0.3 becomes 0.5477; at 50% it is 2,
    // so -0.5 becomes -0.25 with its sign kept.
    const Case cases[] = {
        {100, 50, 0, 0.5f}, {200, 50, 0, 0.70710677f}, {50, -50, 0, -0.25f},
        {200, 100, 0, 1},   {50, -100, 0, -1},         {200, 30, 40, 0.5477226f},  // the push up is not bent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sensitivity << "% " << c.dx);
        playerSettings::change(keys::steerSensitivity, c.sensitivity);
        in.drag(stick->object(), c.dx, c.dy);
        frames(1);
        EXPECT_NEAR(in.getAxis("Horizontal"), c.horizontal, 1e-5);
        // Compares sizes alone, which leaves the sign of the vertical axis open.
        EXPECT_NEAR(std::fabs(in.getAxis("Vertical")), std::fabs(c.dy) / 100, 1e-5);
        // A drag lasts one frame. This second frame brings the axis back to exactly 0 before the
        // next row.
        frames(1);  // let go
        EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);
    }
    // A stick on other axes (the aircraft's) answers as pushed.
    stick->horizontalAxis = "Mouse X";
    // Sensitivity is still 200% from the last row, so a bent answer would be 0.7071 instead of
    // 0.5.
    in.drag(stick->object(), 50, 0);
    frames(1);
    EXPECT_NEAR(in.getAxis("Mouse X"), 0.5f, 1e-5);
}

}  // namespace
}  // namespace nr::test

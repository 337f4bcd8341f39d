// The window's input sources, fed by hand as SDL would feed them: keys, pads, the mouse and fingers
// reach the game as the same named axes, buttons and widget presses as a scenario's.

#include "EngineFixture.h"

#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasHitTest.h"
#include "platform/ui/Gui.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"
#include "platform/window/GamepadInput.h"
#include "platform/window/GuiPointerBackend.h"
#include "platform/window/KeyboardInput.h"
#include "platform/window/PointerInput.h"

#include <map>
#include <string>
#include <vector>

namespace nr::test {
namespace {

constexpr Vec2 kScreen{1920, 1080};

// An immediate-mode pause screen with one button.
struct WindowTestHud : Behaviour {
    int resumed = 0;
    void onGUI() override {
        if (engine().gui().button({810, 590, 300, 40}, "Resume")) ++resumed;
    }
};

class WindowInputTest : public EngineTest {
  protected:
    Input& in() { return engine->input(); }
};

TEST_F(WindowInputTest, KeysFeedTheNamedAxesAndButtonsAndAreKeysThemselves) {
    struct Case {
        std::vector<const char*> held;
        std::map<std::string, float> axes;  // every other axis of the table reads 0
    };
    const Case cases[] = {
        {{"W"}, {{"Vertical", 1}}},
        {{"Down"}, {{"Vertical", -1}}},
        {{"Up", "S"}, {}},                      // opposite keys cancel
        {{"A", "Left"}, {{"Horizontal", -1}}},  // two keys one way stay at full
        {{"D", "W"}, {{"Horizontal", 1}, {"Vertical", 1}}},
        {{"Space"}, {{"Brake", 1}}},
        {{"Left Shift"}, {{"Run", 1}, {"Forward", 1}}},
        {{"Left Ctrl", "Left Alt"}, {{"Fire1", 1}, {"Fire2", 1}}},
        {{"C", "Escape"}, {}},
    };
    const char* names[] = {"Horizontal", "Vertical", "Brake", "Run", "Forward", "Fire1", "Fire2"};
    KeyboardInput keyboard(in());
    for (const Case& c : cases) {
        std::string label;
        for (const char* k : c.held) label += std::string(k) + " ";
        for (const char* k : c.held) keyboard.key(k, true);
        frames(1);
        for (const char* k : c.held) EXPECT_TRUE(in().getKeyDown(k)) << k;
        frames(15);  // past the steering's ramp
        for (const char* n : names) {
            float want = c.axes.count(n) ? c.axes.at(n) : 0.0f;
            EXPECT_EQ(in().getAxis(n), want) << label << "-> " << n;
        }
        for (const char* k : c.held) keyboard.key(k, false);
        frames(15);
        for (const char* n : names) EXPECT_EQ(in().getAxis(n), 0.0f) << label << "released -> " << n;
    }
    // Behaviours ask for keys in any case.
    keyboard.key("Escape", true);
    frames(1);
    EXPECT_TRUE(in().getKeyDown("escape"));
    EXPECT_TRUE(in().getKey("Escape"));
}

TEST_F(WindowInputTest, SteeringKeysTurnTheWheelsInAndOutOverAFifthOfASecond) {
    // A tap no longer throws the wheels to full lock; the other keys act at once.
    KeyboardInput keyboard(in());
    const double dt = 0.02;
    keyboard.key("D", true);
    keyboard.key("W", true);
    frames(1, dt);
    EXPECT_NEAR(in().getAxis("Horizontal"), dt / KeyboardInput::kSteerRampSeconds, 1e-4);
    EXPECT_EQ(in().getAxis("Vertical"), 1);
    EXPECT_TRUE(in().getButton("Horizontal"));
    frames(4, dt);
    EXPECT_NEAR(in().getAxis("Horizontal"), 0.5f, 1e-4);
    frames(6, dt);
    EXPECT_EQ(in().getAxis("Horizontal"), 1);
    // The other way passes through straight ahead: twice the time from lock to lock.
    keyboard.key("D", false);
    keyboard.key("A", true);
    frames(10, dt);
    EXPECT_NEAR(in().getAxis("Horizontal"), 0, 1e-4);
    frames(10, dt);
    EXPECT_EQ(in().getAxis("Horizontal"), -1);
    keyboard.key("A", false);
    frames(5, dt);
    EXPECT_NEAR(in().getAxis("Horizontal"), -0.5f, 1e-4);
    frames(5, dt);
    EXPECT_EQ(in().getAxis("Horizontal"), 0);
    EXPECT_FALSE(in().getButton("Horizontal"));
    // Letting go of everything (the window lost focus) lets go of the wheel at once.
    keyboard.key("D", true);
    frames(10, dt);
    keyboard.releaseAll();
    frames(1, dt);
    EXPECT_EQ(in().getAxis("Horizontal"), 0);
}

TEST_F(WindowInputTest, LosingFocusLetsGoOfHeldKeys) {
    KeyboardInput keyboard(in());
    keyboard.key("W", true);
    keyboard.key("C", true);
    frames(1);
    keyboard.releaseAll();
    frames(1);
    EXPECT_EQ(in().getAxis("Vertical"), 0.0f);
    EXPECT_TRUE(in().getKeyUp("C"));
    keyboard.key("W", true);  // and a key pressed again after that counts again
    frames(1);
    EXPECT_EQ(in().getAxis("Vertical"), 1.0f);
}

TEST_F(WindowInputTest, StickTravelInsideTheDeadZoneReadsZeroAndTheRestIsStretched) {
    const std::pair<float, float> cases[] = {{0, 0},         {0.15f, 0}, {0.2f, 0}, {0.6f, 0.5f},
                                             {-0.6f, -0.5f}, {1, 1},     {-1, -1}};
    for (auto [raw, want] : cases) EXPECT_NEAR(GamepadInput::shaped(raw), want, 1e-6) << raw;
}

TEST_F(WindowInputTest, ThePlayersSteeringSensitivityAndDeadZoneShapeKeysAndSticks) {
    ControlOptions o;
    o.steerSensitivity = 2;
    o.stickDeadZone = 0.4f;
    in().setControlOptions(o);
    // The steering keys reach full lock twice as fast; other axes do not ramp.
    KeyboardInput keyboard(in());
    keyboard.key("D", true);
    frames(5, 0.02);
    EXPECT_NEAR(in().getAxis("Horizontal"), 1, 1e-4);
    keyboard.key("D", false);
    frames(1, 0.02);
    EXPECT_NEAR(in().getAxis("Horizontal"), 0.8f, 1e-4);
    frames(4, 0.02);
    // The sticks: the player's dead zone, then a steering curve that still ends at full lock.
    GamepadInput pad(in());
    pad.axis(1, PadAxis::LeftX, 0.35f);
    pad.axis(1, PadAxis::RightX, 0.35f);
    pad.axis(1, PadAxis::LeftTrigger, 0.35f);
    pad.feed(0.5f);
    frames(1);
    EXPECT_EQ(in().getAxis("Horizontal"), 0);
    EXPECT_EQ(in().getAxis("Mouse X"), 0);
    EXPECT_GT(in().getAxis("Brake"), 0) << "triggers keep their own dead zone";
    pad.axis(1, PadAxis::LeftX, 0.55f);  // a quarter of the way past the dead zone
    pad.feed(0.5f);
    frames(1);
    EXPECT_NEAR(in().getAxis("Horizontal"), 0.5f, 1e-5);
    pad.axis(1, PadAxis::LeftX, -1);
    pad.feed(0.5f);
    frames(1);
    EXPECT_EQ(in().getAxis("Horizontal"), -1);
    const std::pair<float, float> gentle[] = {{0, 0}, {0.5f, 0.25f}, {-0.5f, -0.25f}, {1, 1}};
    for (auto [v, want] : gentle) EXPECT_NEAR(GamepadInput::steered(v, 0.5f), want, 1e-6) << v;
    EXPECT_EQ(GamepadInput::steered(0.3f, 1), 0.3f);
}

TEST_F(WindowInputTest, PadSticksTriggersAndButtonsFeedTheSameNamesAsTheOnScreenControls) {
    GamepadInput pad(in());
    pad.axis(7, PadAxis::LeftX, 0.6f);
    pad.axis(7, PadAxis::LeftY, -1);  // pushed away from the player
    pad.axis(7, PadAxis::RightX, 1);
    pad.axis(7, PadAxis::RightTrigger, 1);
    pad.axis(7, PadAxis::LeftTrigger, 0.6f);
    pad.button(7, PadButton::A, true);
    pad.button(7, PadButton::Start, true);
    pad.button(7, PadButton::Y, true);
    pad.feed(0.5f);
    frames(1);
    EXPECT_NEAR(in().getAxis("Horizontal"), 0.5f, 1e-6);
    EXPECT_EQ(in().getAxis("Vertical"), 1.0f);
    EXPECT_NEAR(in().getAxis("Mouse X"), GamepadInput::kLookPerSecond * 0.5f, 1e-4);
    EXPECT_EQ(in().getAxis("Forward"), 1.0f);
    EXPECT_EQ(in().getAxis("Gas"), 1.0f);
    EXPECT_TRUE(in().getButton("Brake"));
    EXPECT_TRUE(in().getButtonDown("Fire1"));
    EXPECT_TRUE(in().getKeyDown("Escape"));
    EXPECT_TRUE(in().getKeyDown("C"));

    // The d-pad beats a smaller stick push; a second pad pushed further wins over the first.
    pad.button(7, PadButton::DpadLeft, true);
    pad.axis(9, PadAxis::LeftY, 1);
    pad.feed(0.5f);
    frames(1);
    EXPECT_EQ(in().getAxis("Horizontal"), -1.0f);
    EXPECT_EQ(in().getAxis("Vertical"), 1.0f) << "as large as the other pad's -1: the first stays";
    pad.removePad(7);
    pad.feed(0.5f);
    frames(1);
    EXPECT_EQ(in().getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(in().getAxis("Vertical"), -1.0f);
    EXPECT_FALSE(in().getButton("Fire1"));
    EXPECT_TRUE(in().getKeyUp("Escape"));
}

// --- mouse and touch ---------------------------------------------------------------------------------

// A phone-style control layout: a stick at the bottom left, a gas pedal and a button at the bottom right.
class PointerTest : public WindowInputTest {
  protected:
    void SetUp() override {
        WindowInputTest::SetUp();
        SceneObject* canvas = scene().createObject("Canvas");
        canvas->addComponent<Canvas>();
        stick = place(canvas, "Stick", {0, 0}, {200, 200}, {300, 300})->addComponent<Joystick>();
        gas = place(canvas, "Gas", {1, 0}, {-200, 200}, {200, 200})->addComponent<HoldButton>();
        gas->axis = "Gas";
        button = place(canvas, "Pause", {1, 1}, {-100, -100}, {100, 100})->addComponent<Button>();
        button->addListener([this] { ++clicks; });
        pointer = std::make_unique<PointerInput>(in());
    }
    void TearDown() override {
        pointer.reset();
        WindowInputTest::TearDown();
    }
    SceneObject* place(SceneObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
        SceneObject* o = scene().createObject(name, parent);
        UIRect* r = o->addComponent<UIRect>();
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return o;
    }
    /// One frame: the window hands its events over, then the engine runs.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            pointer->feed();
            frames(1);
        }
    }

    // Screen points (top-left origin) of the widgets' centres.
    static constexpr Vec2 kStick{200, 880}, kGas{1720, 880}, kPause{1820, 100}, kWorld{960, 400};
    Joystick* stick = nullptr;
    HoldButton* gas = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    std::unique_ptr<PointerInput> pointer;
};

TEST_F(PointerTest, HitTestFindsTheWidgetsOfTheCanvasAndNothingOverTheWorld) {
    CanvasHitTest hits;
    hits.layOut(scene(), engine->persistentScene(), kScreen);
    EXPECT_EQ(hits.widgetAt(kStick), stick->object());
    EXPECT_EQ(hits.widgetAt(kGas), gas->object());
    EXPECT_EQ(hits.widgetAt(kWorld), nullptr);
    // The same layout on a screen of half the size: the canvas scales, so do the points.
    hits.layOut(scene(), engine->persistentScene(), kScreen * 0.5f);
    EXPECT_EQ(hits.widgetAt(kStick * 0.5f), stick->object());
}

TEST_F(PointerTest, TwoFingersSteerWithTheStickAndHoldTheGasAtOnceInEitherOrder) {
    for (bool stickFirst : {true, false}) {
        SCOPED_TRACE(stickFirst ? "stick first" : "gas first");
        const int64_t stickFinger = stickFirst ? 1 : 2, gasFinger = stickFirst ? 2 : 1;
        pointer->fingerDown(stickFirst ? stickFinger : gasFinger, stickFirst ? kStick : kGas);
        step(2);
        pointer->fingerDown(stickFirst ? gasFinger : stickFinger, stickFirst ? kGas : kStick);
        step(2);
        EXPECT_TRUE(stick->held());
        EXPECT_TRUE(in().getButton("Gas"));
        EXPECT_EQ(in().contacts(), 2u);

        pointer->fingerMove(stickFinger, kStick + Vec2{50, -50});  // right and up
        step();
        EXPECT_NEAR(in().getAxis("Horizontal"), 0.5f, 1e-5);
        EXPECT_NEAR(in().getAxis("Vertical"), 0.5f, 1e-5);
        EXPECT_TRUE(in().getButton("Gas"));
        EXPECT_EQ(in().getAxis("Mouse X"), 0.0f) << "a thumb on a widget does not turn the view";

        pointer->fingerUp(gasFinger, kGas);
        step();
        EXPECT_FALSE(in().getButton("Gas"));
        EXPECT_NEAR(in().getAxis("Horizontal"), 0.5f, 1e-5) << "the stick is still held";
        pointer->fingerUp(stickFinger, kStick + Vec2{50, -50});
        step();
        EXPECT_EQ(in().getAxis("Horizontal"), 0.0f);
        EXPECT_FALSE(stick->held());
        EXPECT_EQ(in().contacts(), 0u);
    }
}

TEST_F(PointerTest, ATapBetweenTwoFramesStillClicksOnceAndOnlyInside) {
    pointer->mouseButton(PointerInput::MouseButton::Left, true, kPause);
    pointer->mouseButton(PointerInput::MouseButton::Left, false, kPause);
    step(4);
    EXPECT_EQ(clicks, 1);
    // A second finger's tap on the button, while the first holds the stick.
    pointer->fingerDown(1, kStick);
    step(2);
    pointer->fingerDown(2, kPause);
    pointer->fingerUp(2, kPause);
    step();
    EXPECT_EQ(clicks, 2);
    // Pressed on the button, let go elsewhere: no click.
    pointer->fingerDown(3, kPause);
    step();
    pointer->fingerUp(3, kWorld);
    step();
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button->pressed());
}

TEST_F(PointerTest, AFingerOnAWidgetThatGoesAwayIsDroppedWithoutReachingIt) {
    pointer->fingerDown(1, kWorld);
    step(2);
    pointer->fingerDown(2, kGas);
    step();
    ASSERT_TRUE(in().getButton("Gas"));
    Component::destroy(gas->object());  // the pedal's panel is closed while it is held
    step(2);
    EXPECT_FALSE(in().getButton("Gas"));
    pointer->fingerMove(2, kGas + Vec2{5, 5});
    pointer->fingerUp(2, kGas);
    step(2);  // nothing to reach, nothing to crash on
    EXPECT_EQ(in().contacts(), 1u) << "the finger on the world is still down";
}

TEST_F(PointerTest, OneThumbSteersWhileTheOtherLooksAroundInEitherOrder) {
    for (bool stickFirst : {true, false}) {
        SCOPED_TRACE(stickFirst ? "stick first" : "look first");
        const int64_t a = stickFirst ? 1 : 2, b = stickFirst ? 2 : 1;  // a steers, b looks
        pointer->fingerDown(stickFirst ? a : b, stickFirst ? kStick : kWorld);
        step(2);
        pointer->fingerDown(stickFirst ? b : a, stickFirst ? kWorld : kStick);
        step(2);
        pointer->fingerMove(a, kStick + Vec2{100, 0});
        pointer->fingerMove(b, kWorld + Vec2{-50, 0});
        step();
        EXPECT_NEAR(in().getAxis("Horizontal"), 1.0f, 1e-5);
        EXPECT_NEAR(in().getAxis("Mouse X"), -50 * Input::kLookPerPixel, 1e-5);
        pointer->fingerUp(a, kStick + Vec2{100, 0});
        pointer->fingerUp(b, kWorld + Vec2{-50, 0});
        step(2);
        EXPECT_EQ(in().getAxis("Horizontal"), 0.0f);
        EXPECT_EQ(in().contacts(), 0u);
    }
}

TEST_F(PointerTest, DraggingOverTheWorldTurnsTheViewAndOverAWidgetDoesNot) {
    pointer->mouseMove(kWorld);
    step();
    pointer->mouseButton(PointerInput::MouseButton::Left, true, kWorld);
    step();
    pointer->mouseMove(kWorld + Vec2{30, -20});
    step();
    EXPECT_NEAR(in().getAxis("Mouse X"), 30 * Input::kLookPerPixel, 1e-5);
    EXPECT_NEAR(in().getAxis("Mouse Y"), 20 * Input::kLookPerPixel, 1e-5) << "up the screen is up";
    EXPECT_FALSE(in().getButton("Fire1")) << "a free cursor's button looks, it does not fire";
    step();
    EXPECT_EQ(in().getAxis("Mouse X"), 0.0f) << "no motion, no turn";
    pointer->mouseButton(PointerInput::MouseButton::Left, false, kWorld + Vec2{30, -20});
    step();

    pointer->mouseMove(kStick);
    pointer->mouseButton(PointerInput::MouseButton::Left, true, kStick);
    step(2);
    pointer->mouseMove(kStick + Vec2{40, 0});
    step();
    EXPECT_EQ(in().getAxis("Mouse X"), 0.0f);
    EXPECT_NEAR(in().getAxis("Horizontal"), 0.4f, 1e-5);
    pointer->mouseButton(PointerInput::MouseButton::Left, false, kStick + Vec2{40, 0});
    step();

    // A locked cursor turns the view by its motion alone, and its left button fires.
    in().setCursorLocked(true);
    pointer->mouseRelative({10, 0});
    pointer->mouseButton(PointerInput::MouseButton::Left, true, kWorld);
    pointer->mouseButton(PointerInput::MouseButton::Right, true, kWorld);
    pointer->mouseButton(PointerInput::MouseButton::Right, false, kWorld);
    step();
    EXPECT_NEAR(in().getAxis("Mouse X"), 1.0f, 1e-5);
    EXPECT_TRUE(in().getButton("Fire1"));
    EXPECT_TRUE(in().getButtonDown("Fire2")) << "a quick right click still lasts one frame";
    EXPECT_EQ(in().pressTarget(), nullptr);
}

TEST_F(PointerTest, GuiButtonsAreClickedByThePointerOnTheStretchedGuiScreen) {
    auto* hud = scene().createObject("Hud")->addComponent<WindowTestHud>();
    engine->gui().setBackend(std::make_unique<GuiPointerBackend>(in()));
    // The window is half the GUI screen's size: the button's middle is at (480, 305) in its pixels.
    const Vec2 half = kScreen * 0.5f, inside{480, 305}, outside{480, 250};
    in().setScreenSize(half);
    pointer->mouseMove(inside);
    step(1);
    pointer->mouseButton(PointerInput::MouseButton::Left, true, inside);
    pointer->mouseButton(PointerInput::MouseButton::Left, false, inside);
    step(3);
    EXPECT_EQ(hud->resumed, 1);
    pointer->mouseButton(PointerInput::MouseButton::Left, true, inside);
    step(1);
    pointer->mouseButton(PointerInput::MouseButton::Left, false, outside);  // slid off: no click
    step(2);
    pointer->mouseButton(PointerInput::MouseButton::Left, true, outside);
    step(1);
    pointer->mouseButton(PointerInput::MouseButton::Left, false, inside);  // slid on: no click either
    step(2);
    EXPECT_EQ(hud->resumed, 1);
}

}  // namespace
}  // namespace nr::test

using nr::test::WindowTestHud;
NR_REGISTER(WindowTestHud, c) {
    (void)c;
}

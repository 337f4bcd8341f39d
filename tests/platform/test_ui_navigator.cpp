// Reaching the on-screen buttons with the pad and the keyboard: the focus moves to the nearest button a
// pointer could press, a confirm clicks it once, panels take the focus and give it back, and none of it
// happens while a driving control is showing.

#include "EngineFixture.h"

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiNavigator.h"
#include "platform/window/GamepadInput.h"
#include "platform/window/KeyboardInput.h"

#include <map>
#include <string>

namespace nr::test {
namespace {

using Dir = UiNavigator::Direction;

// A menu on a 1920×1080 canvas; positions are offsets from the screen centre, y up:
//
//   Sound                    (-800, 400)
//             Play           (0, 200)
//      Levels      Garage    (-300, 0) (300, 0)
//             Exit           (0, -300)
class NavigatorTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = scene().createObject("Canvas");
        canvas->addComponent<Canvas>();
        for (auto [name, pos] : {std::pair{"Play", Vec2{0, 200}},
                                 {"Levels", {-300, 0}},
                                 {"Garage", {300, 0}},
                                 {"Exit", {0, -300}},
                                 {"Sound", {-800, 400}}})
            add(canvas, name, pos);
    }
    SceneObject* place(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
        SceneObject* o = scene().createObject(name, parent);
        UIRect* r = o->addComponent<UIRect>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return o;
    }
    Button* add(SceneObject* parent, const std::string& name, Vec2 pos) {
        auto* b = place(parent, name, pos, {240, 100})->addComponent<Button>();
        b->addListener([this, name] { ++clicks[name]; });
        buttons[name] = b;
        return b;
    }
    /// A panel over everything: a dimmed backdrop and its buttons.
    SceneObject* panel(std::initializer_list<const char*> names) {
        SceneObject* p = place(canvas, "Panel", {}, {1920, 1080});
        p->addComponent<Image>();
        float x = -300;
        for (const char* n : names) add(p, n, {x += 300, -100});
        return p;
    }
    /// The HUD of play: a stick at the bottom left and a pause button at the top right.
    void hud() {
        place(canvas, "Stick", {-700, -300}, {300, 300})->addComponent<Joystick>();
        add(canvas, "Pause", {860, 440});
    }
    std::string focus() const {
        Button* b = nav.focus();
        return b ? b->object()->name() : "none";
    }
    void refresh() { nav.refresh(*engine); }

    SceneObject* canvas = nullptr;
    std::map<std::string, Button*> buttons;
    std::map<std::string, int> clicks;
    UiNavigator nav;
};

TEST_F(NavigatorTest, FocusMovesToTheNearestButtonInADirection) {
    struct Case {
        const char* from;
        Dir dir;
        const char* to;  // the same as `from`: nothing that way
    };
    const Case cases[] = {
        {"Play", Dir::Down, "Exit"},       // straight below beats the nearer row off to the side
        {"Levels", Dir::Right, "Garage"},  // along the row beats the nearer button in the row above
        {"Exit", Dir::Up, "Play"},        {"Exit", Dir::Left, "Levels"},    {"Sound", Dir::Down, "Levels"},
        {"Play", Dir::Up, "Sound"},       {"Garage", Dir::Right, "Garage"}, {"Exit", Dir::Down, "Exit"},
    };
    refresh();
    ASSERT_TRUE(nav.live());
    EXPECT_EQ(focus(), "Play");  // the first button, as the menu opens
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        while (focus() != c.from) ASSERT_TRUE(nav.step(1));
        EXPECT_EQ(nav.move(c.dir), std::string(c.to) != c.from);
        EXPECT_EQ(focus(), c.to);
    }
    // Tab order is drawing order, wrapping around both ways.
    while (focus() != "Sound") nav.step(1);
    nav.step(1);
    EXPECT_EQ(focus(), "Play");
    nav.step(-1);
    EXPECT_EQ(focus(), "Sound");
}

TEST_F(NavigatorTest, OnlyButtonsAPointerCouldPressAreOffered) {
    buttons["Garage"]->interactable = false;
    buttons["Exit"]->object()->setActive(false);
    place(canvas, "Cover", {-300, 0}, {300, 150})->addComponent<Image>();  // drawn over Levels
    SceneObject* off = scene().createObject("Hidden Canvas");
    off->addComponent<Canvas>()->setEnabled(false);
    add(off, "Elsewhere", {0, -400});
    refresh();
    std::vector<std::string> offered;
    for (Button* b : nav.buttons()) offered.push_back(b->object()->name());
    EXPECT_EQ(offered, (std::vector<std::string>{"Play", "Sound"}));
    EXPECT_FALSE(nav.move(Dir::Down));

    // The focused button is dropped as soon as it cannot be pressed.
    while (focus() != "Sound") nav.step(1);
    buttons["Sound"]->interactable = false;
    refresh();
    EXPECT_EQ(focus(), "Play");
}

TEST_F(NavigatorTest, ConfirmClicksTheFocusedButtonExactlyOnceAsATapWould) {
    refresh();
    Button* play = buttons["Play"];
    ASSERT_TRUE(nav.press());
    EXPECT_TRUE(play->pressed());
    EXPECT_EQ(clicks["Play"], 0);
    ASSERT_TRUE(nav.release());
    EXPECT_FALSE(play->pressed());
    EXPECT_EQ(clicks["Play"], 1);
    EXPECT_FALSE(nav.release());  // nothing held: no second click
    EXPECT_EQ(clicks["Play"], 1);

    // Moving away while held is sliding a finger off: let go, no click.
    nav.press();
    nav.move(Dir::Down);
    nav.release();
    EXPECT_FALSE(play->pressed());
    EXPECT_EQ(clicks["Play"], 1);
    EXPECT_EQ(clicks["Exit"], 0);

    // A button that stops being pressable while held lets go at the next refresh and never clicks.
    Button* exit = buttons["Exit"];
    nav.press();
    exit->interactable = false;
    refresh();
    EXPECT_FALSE(exit->pressed());
    nav.release();
    EXPECT_EQ(clicks["Exit"], 0);
}

TEST_F(NavigatorTest, APanelTakesTheFocusAndGivesItBackWhenItCloses) {
    refresh();
    nav.move(Dir::Down);
    ASSERT_EQ(focus(), "Exit");
    SceneObject* quit = panel({"Yes", "No"});
    refresh();
    EXPECT_EQ(focus(), "No");             // a question opens on its safe answer, wherever it is drawn
    EXPECT_EQ(nav.buttons().size(), 2u);  // the menu behind the backdrop is out of reach
    EXPECT_FALSE(nav.move(Dir::Up));
    nav.move(Dir::Left);
    EXPECT_EQ(focus(), "Yes");

    quit->setActive(false);
    refresh();
    EXPECT_EQ(focus(), "Exit");
    quit->setActive(true);
    refresh();
    EXPECT_EQ(focus(), "No");  // and again on reopening, wherever it was left

    // A panel destroyed is let go of without following what is gone.
    Component::destroy(quit);
    frames(1);
    refresh();
    EXPECT_EQ(focus(), "Exit");

    // What leads on is focused before what leads away, wherever it is drawn.
    panel({"BackBtn", "Level 1"});
    refresh();
    EXPECT_EQ(focus(), "Level 1");
}

TEST_F(NavigatorTest, NavigationIsLiveOnlyWhileNoDrivingControlShows) {
    hud();
    SceneObject* stick = scene().find("Stick");
    refresh();
    EXPECT_FALSE(nav.live());
    EXPECT_EQ(nav.focus(), nullptr);
    EXPECT_EQ(UiNavigator::focused(), nullptr);
    EXPECT_FALSE(nav.move(Dir::Down));
    EXPECT_FALSE(nav.press());

    engine->time().setTimeScale(0);  // paused: nothing drives
    refresh();
    EXPECT_TRUE(nav.live());
    EXPECT_EQ(UiNavigator::focused(), nav.focus());
    EXPECT_NE(nav.focus(), nullptr);
    engine->time().setTimeScale(1);

    SceneObject* p = panel({"Resume"});  // its backdrop covers the stick
    refresh();
    EXPECT_TRUE(nav.live());
    EXPECT_EQ(focus(), "Resume");
    p->setActive(false);

    stick->setActive(false);
    refresh();
    EXPECT_TRUE(nav.live());

    // Pedals are driving controls too, and never menu entries.
    auto* gas = place(canvas, "Gas", {700, -300}, {200, 200})->addComponent<HoldButton>();
    refresh();
    EXPECT_FALSE(nav.live());
    gas->object()->setActive(false);
    refresh();
    EXPECT_TRUE(nav.live());
}

TEST_F(NavigatorTest, BackTapsAClosingButtonAndMenuTapsPauseWhileDriving) {
    EXPECT_TRUE(UiNavigator::namedLike(*buttons["Play"], {"play"}));
    for (const char* name : {"BackBtn", "btn_close", "NO", "Skip Intro"})
        EXPECT_TRUE(UiNavigator::namedLike(*add(canvas, name, {2000, 0}), {"back", "close", "no", "skip"}))
            << name;
    EXPECT_FALSE(UiNavigator::namedLike(*add(canvas, "Notice", {2000, 0}), {"no"}));

    SceneObject* win = panel({"Next", "Restart"});
    refresh();
    EXPECT_FALSE(nav.back());  // nothing to back out of: the caller sends Escape
    win->setActive(false);
    SceneObject* quit = panel({"Yes", "No"});
    refresh();
    EXPECT_TRUE(nav.back());
    EXPECT_EQ(clicks["No"], 1);
    EXPECT_EQ(clicks["Yes"], 0);
    quit->setActive(false);

    hud();
    refresh();
    EXPECT_FALSE(nav.back());
    EXPECT_TRUE(nav.menu());
    EXPECT_EQ(clicks["Pause"], 1);

    // A fade over the HUD but its pause button: nothing drives, nothing to back out of, and Escape
    // still pauses.
    place(canvas, "Fade", {-100, 0}, {1720, 1080})->addComponent<Image>();
    refresh();
    ASSERT_TRUE(nav.live());
    EXPECT_TRUE(nav.menu());
    EXPECT_EQ(clicks["Pause"], 2);
}

// --- the pad and the keyboard -------------------------------------------------------------------------

class PadKeysTest : public NavigatorTest {
  protected:
    void SetUp() override {
        NavigatorTest::SetUp();
        padInput = std::make_unique<GamepadInput>(in(), &nav);
        keyInput = std::make_unique<KeyboardInput>(in(), &nav);
    }
    void TearDown() override {
        padInput.reset();
        keyInput.reset();
        NavigatorTest::TearDown();
    }
    Input& in() { return engine->input(); }
    /// One frame as the window runs it: the navigator looks, the sources act, the engine runs.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            refresh();
            keyInput->navigate();
            padInput->feed(kDt);
            frames(1, kDt);
        }
    }
    void tapPad(PadButton b) {
        padInput->button(0, b, true);
        padInput->button(0, b, false);
        step();
    }
    static constexpr float kDt = 1.0f / 60;
    std::unique_ptr<GamepadInput> padInput;
    std::unique_ptr<KeyboardInput> keyInput;
};

TEST_F(PadKeysTest, ThePadMovesTheFocusAndPressesButtonsInMenusOnly) {
    step();
    ASSERT_EQ(focus(), "Play");
    tapPad(PadButton::DpadDown);  // down and up between two frames still counts
    EXPECT_EQ(focus(), "Exit");

    // A flick moves once; held, it repeats after a pause.
    padInput->axis(0, PadAxis::LeftY, -0.9f);  // up
    step();
    EXPECT_EQ(focus(), "Play");
    EXPECT_EQ(in().getAxis("Vertical"), 0.0f);  // it does not steer meanwhile
    padInput->axis(0, PadAxis::LeftY, 0);
    padInput->axis(0, PadAxis::LeftX, -0.9f);  // left, and held
    step();
    EXPECT_EQ(focus(), "Levels");
    padInput->axis(0, PadAxis::LeftX, 0);
    padInput->axis(0, PadAxis::LeftY, -0.9f);
    step(int(GamepadInput::kRepeatDelay / kDt) - 2);
    EXPECT_EQ(focus(), "Play");  // up from Levels, not yet repeated
    step(4);
    EXPECT_EQ(focus(), "Sound");
    padInput->axis(0, PadAxis::LeftY, 0);
    step();

    padInput->button(0, PadButton::A, true);
    step();
    EXPECT_TRUE(buttons["Sound"]->pressed());
    EXPECT_FALSE(in().getButton("Fire1"));
    padInput->button(0, PadButton::A, false);
    step(2);
    EXPECT_EQ(clicks["Sound"], 1);
    tapPad(PadButton::A);  // down and up between two frames
    EXPECT_EQ(clicks["Sound"], 2);

    // B with nothing to back out of is Escape, as Start is.
    padInput->button(0, PadButton::B, true);
    step();
    EXPECT_TRUE(in().getKey("Escape"));
    EXPECT_FALSE(in().getButton("Fire2"));
    padInput->button(0, PadButton::B, false);
    step();

    // In play the same buttons drive and fire, and Start presses pause instead of Escape.
    hud();
    step();
    ASSERT_FALSE(nav.live());
    padInput->button(0, PadButton::DpadRight, true);
    padInput->button(0, PadButton::A, true);
    step();
    EXPECT_EQ(in().getAxis("Horizontal"), 1.0f);
    EXPECT_TRUE(in().getButton("Fire1"));
    EXPECT_EQ(clicks["Sound"], 2);
    padInput->button(0, PadButton::A, false);
    tapPad(PadButton::Start);
    EXPECT_EQ(clicks["Pause"], 1);
    EXPECT_FALSE(in().getKeyDown("Escape"));

    // A direction held from driving into a menu does not move the focus until it is let go.
    SceneObject* p = panel({"Resume", "Home"});
    step(int(GamepadInput::kRepeatDelay / kDt) + 5);
    EXPECT_EQ(focus(), "Resume");
    padInput->button(0, PadButton::DpadRight, false);
    step();
    EXPECT_EQ(focus(), "Resume");
    tapPad(PadButton::DpadRight);
    EXPECT_EQ(focus(), "Home");
    tapPad(PadButton::B);
    EXPECT_EQ(clicks["Resume"], 1);
    p->setActive(false);
}

TEST_F(PadKeysTest, ArrowsAndEnterReachTheButtonsInMenusAndDriveInPlay) {
    step();
    keyInput->key("Down", true);
    step();
    EXPECT_EQ(focus(), "Exit");
    EXPECT_EQ(in().getAxis("Vertical"), 0.0f);
    keyInput->key("Down", false);
    keyInput->key("Return", true);
    keyInput->key("Return", false);
    step();
    EXPECT_EQ(clicks["Exit"], 1);
    keyInput->key("Tab", true);
    step();
    EXPECT_EQ(focus(), "Sound");
    keyInput->key("Tab", false);

    // Escape closes a panel through its button, and the game does not see that Escape.
    SceneObject* quit = panel({"Yes", "No"});
    step();
    keyInput->key("Escape", true);
    step();
    EXPECT_EQ(clicks["No"], 1);
    EXPECT_FALSE(in().getKey("Escape"));
    keyInput->key("Escape", false);
    step();
    quit->setActive(false);

    // In play the arrows steer, Enter does nothing, and Escape with no pause button is Escape.
    place(canvas, "Stick", {-700, -300}, {300, 300})->addComponent<Joystick>();
    keyInput->key("Up", true);
    step();
    EXPECT_EQ(in().getAxis("Vertical"), 1.0f);
    keyInput->key("Space", true);
    step();
    EXPECT_EQ(in().getAxis("Brake"), 1.0f);
    keyInput->key("Escape", true);
    step();
    EXPECT_TRUE(in().getKeyDown("Escape"));
    keyInput->key("Escape", false);
    step();
    EXPECT_FALSE(in().getKey("Escape"));
    for (auto& [name, n] : clicks) EXPECT_EQ(n, name == "Exit" || name == "No" ? 1 : 0) << name;
}

}  // namespace
}  // namespace nr::test

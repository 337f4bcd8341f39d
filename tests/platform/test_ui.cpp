/*
 * Tests the engine's UI layer: buttons and their scene-file bindings, value widgets, layout, hit
 * testing, on-screen controls and the immediate-mode GUI. A test builds its widgets from JSON
 * scene text or directly in code, drives them by calls, contacts or drags, and then reads back
 * state, console lines or recorded calls. Bound operations land on a helper component that appends
 * to one shared call log, which the fixture empties before a test starts. Input and GUI results
 * are read after a frame has been stepped, so the place of the frame steps between calls is part
 * of what is tested.
 */
#include "EngineFixture.h"

#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasHitTest.h"
#include "platform/ui/Gui.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIRect.h"

#include <functional>
#include <string>
#include <vector>

namespace nr::test {
namespace {

// What a bound operation received, in call order.
std::vector<std::string> gCalls;

// Receiver for bindings written in scene text. Its Take operations turn the converted argument
// back into text in gCalls, so a single vector comparison checks both the values and the order in
// which bindings ran.
struct UiTarget : Behaviour {
    // Counted per object, unlike the shared gCalls, so a test can tell which of several targets
    // was called.
    int hits = 0;
    void Hit() {
        ++hits;
        gCalls.push_back("hit");
    }
    void TakeInt(int v) { gCalls.push_back("int " + std::to_string(v)); }
    void TakeFloat(float v) { gCalls.push_back("float " + formatFloat(v)); }
    void TakeBool(bool v) { gCalls.push_back(v ? "bool true" : "bool false"); }
    void TakeText(std::string v) { gCalls.push_back("text " + v); }
    // The inner parentheses are needed because + binds tighter than ?:. A null object is a legal
    // argument and is logged as "null".
    void TakeObject(SceneObject* o) { gCalls.push_back("object " + (o ? o->name() : std::string("null"))); }
    void TakeButton(Button* b) {
        gCalls.push_back("button " + (b ? b->object()->name() : std::string("null")));
    }
    // Switches off the object in the middle of whatever call reached it, which lets a button's own
    // click hide that button.
    void HideSelf() { object()->setActive(false); }
};

struct UiSkinHolder : Behaviour {
    GuiSkin skin;
};

// Draws one label and one button through the GUI hook. The draw order matters, because the GUI
// test reads the label as item 0 and the button as item 1.
struct UiHud : Behaviour {
    int resumed = 0;
    void onGUI() override {
        Gui& g = engine().gui();
        g.setFontSize(30);
        g.label({20, 20, 200, 50}, "Kills 0");
        // Zero puts the default size back: the button drawn next is expected to record
        // Gui::kDefaultFontSize, not the label's 30.
        g.setFontSize(0);
        if (g.button({810, 590, 300, 40}, "Resume")) ++resumed;
    }
};

}  // namespace
}  // namespace nr::test

using nr::test::UiHud;
using nr::test::UiSkinHolder;
using nr::test::UiTarget;
// The using lines above let the unqualified class name resolve here, outside nr::test. The strings
// are what scene text must spell: a binding can name an operation only if it is registered here,
// and "Nope" is refused for that reason.
NR_REGISTER(UiTarget, c) {
    c.field("hits", &UiTarget::hits);
    c.op("Hit", &UiTarget::Hit);
    c.op("TakeInt", &UiTarget::TakeInt);
    c.op("TakeFloat", &UiTarget::TakeFloat);
    c.op("TakeBool", &UiTarget::TakeBool);
    c.op("TakeText", &UiTarget::TakeText);
    c.op("TakeObject", &UiTarget::TakeObject);
    c.op("TakeButton", &UiTarget::TakeButton);
    c.op("HideSelf", &UiTarget::HideSelf);
}
NR_REGISTER(UiHud, c) {
    (void)c;
}
NR_REGISTER(UiSkinHolder, c) {
    c.field("skin", &UiSkinHolder::skin);
}

namespace nr::test {
namespace {

class UiTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // gCalls lives at namespace scope and outlasts a test, so entries from an earlier test in
        // the same process would otherwise show up in this one.
        gCalls.clear();
    }
    /// Loads scene text and makes it the active scene; the error message when it is refused.
    std::string load(const std::string& text) {
        SceneLoad l = SceneFile::loadString(*engine, text, "ui.json");
        // A refused text returns before the swap, so the scene that was active stays active. Tests
        // can therefore load bad text after good text.
        if (!l) return l.error;
        engine->replaceActiveScene(std::move(l.scene));
        return {};
    }
    SceneObject* obj(std::string_view name) { return scene().find(name, true); }
    template <class T>
    T* on(std::string_view name) {
        // Gives null both for an unknown name and for an object without the component, so callers
        // that dereference the result at once rely on the scene text having both.
        SceneObject* o = obj(name);
        return o ? o->getComponent<T>() : nullptr;
    }
};

// One button "Btn" whose onClick holds the given bindings, beside a target "Target" (id "t").
std::string buttonScene(const std::string& bindings) {
    // The bindings are spliced unquoted into the onClick array, so they must be JSON objects
    // joined by commas. The button ends up at the path Canvas/Btn, which the reference and log
    // checks rely on.
    return R"({"objects": [
        {"name": "Target", "id": "t", "components": [{"type": "UiTarget"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Btn", "components": [{"type": "Button", "fields": {"onClick": [)" +
           bindings + R"(]}}]}
        ]}
    ]})";
}

// arg is raw JSON, not a value to be quoted: "3" becomes the number 3, while a text must bring its
// own quotes. An empty arg leaves the key out altogether, which is different from passing "null".
// For example, bind("TakeInt", "3") ends in "op": "TakeInt", "arg": 3}.
std::string bind(const std::string& op, const std::string& arg = "", const std::string& target = "#t") {
    std::string s = R"({"target": ")" + target + R"(", "component": "UiTarget", "op": ")" + op + "\"";
    if (!arg.empty()) s += R"(, "arg": )" + arg;
    return s + "}";
}

// --- buttons ---------------------------------------------------------------------------------------

TEST_F(UiTest, ButtonIsPressableOnlyWhenActiveInteractableAndEnabled) {
    // Each row after the first breaks exactly one condition, so a failure names the condition that
    // is not being respected.
    struct Case {
        const char* what;
        std::function<void(SceneObject* parent, Button* b)> spoil;
        bool pressable;
    };
    const Case cases[] = {
        {"as made", [](SceneObject*, Button*) {}, true},
        {"parent inactive", [](SceneObject* p, Button*) { p->setActive(false); }, false},
        {"own object inactive", [](SceneObject*, Button* b) { b->object()->setActive(false); }, false},
        {"not interactable", [](SceneObject*, Button* b) { b->interactable = false; }, false},
        {"component disabled", [](SceneObject*, Button* b) { b->setEnabled(false); }, false},
    };
    // Objects from earlier rows stay in the scene under the same names. That does no harm because
    // the row works through its own pointers and never looks anything up by name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* parent = scene().createObject("Panel");
        Button* b = scene().createObject("Btn", parent)->addComponent<Button>();
        int clicks = 0, presses = 0;
        b->addListener([&] { ++clicks; });
        b->addPressListener([&] { ++presses; });
        // Runs after the listeners are attached, so a count of 0 means the press was refused and
        // not that nobody was listening.
        c.spoil(parent, b);
        EXPECT_EQ(b->pressable(), c.pressable);
        // Click and press are separate signals. Both calls are made, yet each counter may reach
        // only 1, so click() must not fire the press listeners and pressDown() must not count as a
        // click.
        b->click();
        b->pressDown();
        EXPECT_EQ(clicks, c.pressable ? 1 : 0);
        EXPECT_EQ(presses, c.pressable ? 1 : 0);
        EXPECT_EQ(b->pressed(), c.pressable);
    }
}

TEST_F(UiTest, BindingsConvertEveryArgumentKindAndRunBeforeCodeListeners) {
    std::string bindings =
        bind("Hit") + "," + bind("TakeInt", "3") + "," + bind("TakeFloat", "2.5") + "," +
        bind("TakeFloat", "2") + "," + bind("TakeBool", "true") + "," + bind("TakeText", "\"YES\"") + "," +
        bind("TakeObject", R"({"ref": "#t"})") + "," + bind("TakeObject", R"({"ref": "self"})") + "," +
        bind("TakeButton", R"({"ref": "self"})") + "," + bind("TakeButton", R"({"ref": "/Canvas/Btn"})") +
        "," + bind("TakeObject", "null") + "," + bind("Hit", "", "self");
    // The last binding targets the button's own object, which carries no UiTarget: logged and skipped.
    ASSERT_EQ(load(buttonScene(bindings)), "");
    Button* b = on<Button>("Btn");
    ASSERT_TRUE(b);
    // Writes to the same log as the bindings, so its position at the end proves that code
    // listeners run after them.
    b->addListener([] { gCalls.push_back("listener"); });
    // Remembers how long the console already is, so that the check below looks just at lines
    // written by the click.
    size_t mark = console().lines().size();
    b->click();
    // Twelve bindings leave eleven entries, since index 11 is skipped, and the listener makes the
    // twelfth. The parameter type decides what a reference becomes: the same "self" arrives as the
    // object in TakeObject and as its Button component in TakeButton. The number 2 is accepted for
    // a float.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"hit", "int 3", "float 2.5", "float 2", "bool true",
                                                "text YES", "object Target", "object Btn", "button Btn",
                                                "button Btn", "object null", "listener"}));
    EXPECT_TRUE(console().contains(
        "button 'Canvas/Btn': onClick[11] target 'Canvas/Btn' has no UiTarget; skipped", mark));
}

TEST_F(UiTest, BindingsThatDoNotFitTheOperationAreRefusedOnLoad) {
    struct Case {
        std::string binding;
        std::string message;  // part of the one error
    };
    // Conversion is strict: 2.5 is not cut down to 2, "3" is not parsed as a number, and
    // 3000000000 is refused because it exceeds 2147483647, the largest 32-bit int. A path such as
    // /Canvas that leads to an object without the component fails here at load, whereas the "self"
    // binding in the test above loads and is skipped at click time.
    const Case cases[] = {
        {bind("TakeInt", "2.5"), "UiTarget.TakeInt takes an int, found 2.5"},
        {bind("TakeInt", "\"3\""), "UiTarget.TakeInt takes an int, found \"3\""},
        {bind("TakeInt", "3000000000"), "UiTarget.TakeInt takes an int, found 3000000000"},
        {bind("TakeBool", "1"), "UiTarget.TakeBool takes true or false, found 1"},
        {bind("TakeText", "3"), "UiTarget.TakeText takes a text, found 3"},
        {bind("TakeObject", "\"#t\""), "UiTarget.TakeObject takes an object {\"ref\": ...}, found \"#t\""},
        {bind("TakeObject", R"({"ref": "#nobody"})"), "no object or component has the id \"nobody\""},
        {bind("Hit", "1"), "UiTarget.Hit takes no argument, found 1"},
        {bind("TakeInt"), "UiTarget.TakeInt takes an int; the binding gives no \"arg\""},
        {bind("Nope"), "class 'UiTarget' has no operation 'Nope'"},
        {R"({"target": "#t", "component": "NoSuchClass", "op": "Hit"})", "unknown class 'NoSuchClass'"},
        {R"({"target": "#t", "component": "UiTarget", "op": "Hit", "when": 1})",
         "unknown binding key 'when'"},
        {R"({"component": "UiTarget", "op": "Hit"})", "a binding needs \"target\""},
        {bind("Hit", "", "/Canvas"), "'Canvas' has no UiTarget component"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        std::string error = load(buttonScene(c.binding));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The closing quote is left out on purpose, so the check also accepts a longer field path
        // that begins with onClick[0].
        EXPECT_NE(error.find("field 'onClick[0]"), std::string::npos) << error;
    }
}

TEST_F(UiTest, BindingWhoseTargetWasDestroyedLogsOnceNamingButtonIndexAndTargetAndIsSkipped) {
    std::string scene = R"({"objects": [
        {"name": "Target", "id": "t", "components": [{"type": "UiTarget"}]},
        {"name": "Other", "id": "o", "components": [{"type": "UiTarget"}]},
        {"name": "Btn", "components": [{"type": "Button", "fields": {"onClick": [)" +
                        bind("Hit") + "," + bind("Hit", "", "#o") + "]}}]}]}";
    ASSERT_EQ(load(scene), "");
    Component::destroy(obj("Target"));
    // A frame runs between the destroy and the click, so the click meets a target that is already
    // gone.
    frames(1);
    size_t mark = console().lines().size();
    on<Button>("Btn")->click();
    // Binding 0 has lost its target, and binding 1 must still run: a skipped binding does not end
    // the list.
    EXPECT_EQ(on<UiTarget>("Other")->hits, 1);
    EXPECT_TRUE(console().contains("button 'Btn': onClick[0] target #t is missing; skipped", mark));
    // Exactly one new line, so neither the skip nor the working binding may log anything more.
    EXPECT_EQ(console().lines().size(), mark + 1);
}

TEST_F(UiTest, CopiedButtonCallsTheCopyOfItsTarget) {
    ASSERT_EQ(load(R"({"objects": [], "templates": [
        {"name": "Panel", "children": [
            {"name": "Target", "id": "pt", "components": [{"type": "UiTarget"}]},
            {"name": "Btn", "components": [{"type": "Button", "fields": {"onClick": [)" +
                   bind("Hit", "", "#pt") + "]}}]}]}]}"),
              "");
    // Template and copy hold children with the same names, so both are searched through their own
    // root and not through the scene.
    SceneObject* copy = Component::instantiate(scene().findTemplate("Panel"));
    copy->findChild("Btn")->getComponent<Button>()->click();
    EXPECT_EQ(copy->findChild("Target")->getComponent<UiTarget>()->hits, 1);
    // The template's count staying at 0 shows that the reference was redirected to the copy's
    // Target, not merely that some Target was called.
    EXPECT_EQ(scene().findTemplate("Panel")->findChild("Target")->getComponent<UiTarget>()->hits, 0);
}

TEST_F(UiTest, HeldButtonRunsPressAndReleaseBindingsAndLetsGoWhenHidden) {
    std::string scene = R"({"objects": [
        {"name": "Target", "id": "t", "components": [{"type": "UiTarget"}]},
        {"name": "Move", "components": [{"type": "Button", "fields": {
            "onPress": [)" +
                        bind("TakeBool", "true") + R"(], "onRelease": [)" + bind("TakeBool", "false") +
                        "]}}]}]}";
    ASSERT_EQ(load(scene), "");
    Button* b = on<Button>("Move");
    b->pressDown();
    b->pressDown();  // already held: nothing more
    b->releaseUp();
    b->releaseUp();  // not held: nothing more
    EXPECT_EQ(gCalls, (std::vector<std::string>{"bool true", "bool false"}));
    // Starts the second half from an empty log, so its release entry cannot be confused with the
    // one above.
    gCalls.clear();
    b->pressDown();
    // No releaseUp() and no frame follows: deactivating a held button must itself run the release
    // bindings at once, or whatever it drives would stay switched on.
    obj("Move")->setActive(false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"bool true", "bool false"}));
    EXPECT_FALSE(b->pressed());
}

TEST_F(UiTest, ClickThatHidesItsOwnButtonStillRunsEveryHandlerOnce) {
    // HideSelf comes first, so the button is already inactive when the second binding and the code
    // listener get their turn. The decision to accept a click has to hold for the whole click,
    // while the next click is refused. The button's object carries its own UiTarget because "self"
    // needs one.
    ASSERT_EQ(load(R"({"objects": [
        {"name": "Target", "id": "t", "components": [{"type": "UiTarget"}]},
        {"name": "Btn", "components": [{"type": "UiTarget"}, {"type": "Button", "fields": {"onClick": [)" +
                   bind("HideSelf", "", "self") + "," + bind("Hit") + "]}}]}]}"),
              "");
    Button* b = on<Button>("Btn");
    int heard = 0;
    b->addListener([&] { ++heard; });
    b->click();
    b->click();  // hidden now
    EXPECT_EQ(on<UiTarget>("Target")->hits, 1);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(b->pressable());
}

// --- pointer on buttons (the window's path) --------------------------------------------------------

// A widget object under `parent` covering `r` in canvas units, top-left origin, y down.
SceneObject* placeAt(Scene& scene, SceneObject* parent, const char* name, GuiRect r) {
    SceneObject* o = scene.createObject(name, parent);
    UIRect* u = o->addComponent<UIRect>();
    // Anchors and pivot sit at the parent's top left corner, where y is 1 because rect coordinates
    // run upward. As the two anchors coincide, sizeDelta is the full size.
    u->anchorMin = u->anchorMax = u->pivot = {0, 1};
    // The sign flips because r counts y downward. The position is relative to the parent's rect: a
    // knob at {100, 100} in a stick at {500, 0} starts at {600, 100} on the canvas.
    u->anchoredPosition = {r.x, -r.y};
    u->sizeDelta = {r.w, r.h};
    return o;
}

TEST_F(UiTest, ContactDownAndUpOnAButtonClicksItAndUpElsewhereOnlyReleases) {
    SceneObject* canvas = scene().createObject("Canvas");
    canvas->addComponent<Canvas>();
    Button* b = placeAt(scene(), canvas, "Btn", {0, 0, 200, 200})->addComponent<Button>();
    int clicks = 0, releases = 0;
    b->addListener([&] { ++clicks; });
    b->addReleaseListener([&] { ++releases; });
    Input& in = engine->input();
    // A frame follows each contact call here, so going down and lifting are handled in separate
    // frames.
    in.contactDown(1, {10, 10});
    frames(1);
    EXPECT_TRUE(b->pressed());
    in.contactUp(1, {10, 10});
    frames(1);
    EXPECT_EQ(clicks, 1);
    in.contactDown(1, {10, 10});
    frames(1);
    // The finger lifts at x = 300, past the button's width of 200. The button must still let go,
    // which makes two releases, but the click count stays at 1.
    in.contactUp(1, {300, 10});
    frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(releases, 2);
}

// --- slider, image, text, toggle -------------------------------------------------------------------

TEST_F(UiTest, SliderValueStaysInItsRange) {
    struct Case {
        float min, max;
        bool whole;
        float set, expect;
    };
    // Whole numbers round to the nearest, so 3.6 gives 4, and the limit still applies, so 12 gives
    // 10. With the ends reversed as 5..1, setting 7 stops at the larger end, 5.
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1}, {0, 1, false, -2, 0}, {2, 5, false, 0, 2},
        {0, 10, true, 3.6f, 4},      {0, 10, true, 12, 10},  {5, 1, false, 7, 5},  // reversed ends still
                                                                                   // bound it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.set);
        Slider* s = scene().createObject("S")->addComponent<Slider>();
        s->minValue = c.min;
        s->maxValue = c.max;
        s->wholeNumbers = c.whole;
        // Range and rounding are set first, so the value is judged against the row's own limits
        // and not the defaults.
        s->setValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expect);
    }
}

TEST_F(UiTest, SliderTellsListenersOfChangesOnlyAndClampsWhatTheFileSays) {
    ASSERT_EQ(load(R"({"objects": [{"name": "Bar", "components": [
        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 1, "value": 4}}]}]})"),
              "");
    Slider* s = on<Slider>("Bar");
    // The file asks for 4 with a maximum of 1, so loading has to respect the range just as
    // setValue() does.
    EXPECT_FLOAT_EQ(s->value(), 1);
    std::vector<float> heard;
    s->addListener([&](float v) { heard.push_back(v); });
    s->setValue(3);  // still 1: no change
    s->setValue(0.5f);
    // Narrowing the range changes what value() answers but tells nobody: 0.5 remains the one value
    // the listener heard.
    s->maxValue = 0.4f;  // the range shrinks under the value
    EXPECT_FLOAT_EQ(s->value(), 0.4f);
    EXPECT_EQ(heard, (std::vector<float>{0.5f}));
}

TEST_F(UiTest, FillAmountIsClampedSoAFillingRingReachesExactlyOne) {
    ASSERT_EQ(load(R"({"objects": [{"name": "Ring", "components": [
        {"type": "Image", "fields": {"sprite": "ring", "filled": true, "fillMethod": "Horizontal",
                                     "fillAmount": 2}}]}]})"),
              "");
    Image* img = on<Image>("Ring");
    EXPECT_EQ(img->fillAmount(), 1.0f);
    EXPECT_EQ(img->fillMethod, FillMethod::Horizontal);
    img->setFillAmount(-0.5f);
    EXPECT_EQ(img->fillAmount(), 0.0f);
    // Six steps of 1/6 may land slightly off 1 through float rounding. The seventh overshoots to
    // about 1.17 and is clamped, which is why the exact comparison below is sound.
    for (int i = 0; i < 7; ++i) img->setFillAmount(img->fillAmount() + 1.0f / 6.0f);
    EXPECT_EQ(img->fillAmount(), 1.0f);
}

TEST_F(UiTest, EnumFieldsReadTheirNamesAndRefuseOthers) {
    ASSERT_EQ(load(R"({"objects": [{"name": "L", "components": [
        {"type": "Text", "fields": {"text": "Score 0", "alignment": "MiddleCenter", "bold": true}}]}]})"),
              "");
    EXPECT_EQ(on<Text>("L")->alignment, TextAnchor::MiddleCenter);
    std::string error = load(R"({"objects": [{"name": "L", "components": [
        {"type": "Text", "fields": {"alignment": "Centre"}}]}]})");
    EXPECT_NE(error.find("field 'alignment': expected one of UpperLeft, UpperCenter"), std::string::npos)
        << error;
    // A number is refused even where it could be an index into the names: enum fields are read by
    // name alone.
    error = load(
        R"({"objects": [{"name": "I", "components": [{"type": "Image", "fields": {"fillMethod": 1}}]}]})");
    EXPECT_NE(error.find("expected one of Horizontal, Vertical, Radial360, found 1"), std::string::npos)
        << error;
}

TEST_F(UiTest, ToggleFlipsOnlyWhenPressableAndShowsItsMark) {
    SceneObject* mark = scene().createObject("Mark");
    Toggle* t = scene().createObject("T")->addComponent<Toggle>();
    t->graphic = mark;
    std::vector<bool> heard;
    t->addListener([&](bool on) { heard.push_back(on); });
    // A new toggle starts switched on, so the first click turns it off and hides the mark with it.
    t->click();
    EXPECT_FALSE(t->isOn);
    EXPECT_FALSE(mark->activeSelf());
    t->interactable = false;
    t->click();
    EXPECT_FALSE(t->isOn);
    // Still a single entry: the refused second click neither flipped the value nor told the
    // listener.
    EXPECT_EQ(heard, (std::vector<bool>{false}));
}

// --- layout ----------------------------------------------------------------------------------------

TEST_F(UiTest, RectSitsByAnchorsPivotSizeAndOffset) {
    struct Case {
        const char* what;
        Vec2 aMin, aMax, pivot, size, pos;
        GuiRect expect;  // in a 1000×500 parent at (0, 0)
    };
    // Anchors, pivot and offsets count y upward, while the expected rects count it downward from
    // the top. For "bottom right", the right edge is 1000 - 10 = 990 and the left edge 890; the
    // lower edge is 500 - 10 = 490 and the top 390. With stretched anchors sizeDelta is added to
    // the parent's size: 1000 - 40 = 960 wide, which leaves 20 on either side.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {450, 225, 100, 50}},
        {"top left corner", {0, 1}, {0, 1}, {0, 1}, {200, 50}, {20, -20}, {20, 20, 200, 50}},
        {"bottom right", {1, 0}, {1, 0}, {1, 0}, {100, 100}, {-10, 10}, {890, 390, 100, 100}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {20, 10, 960, 480}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, 0}, {0, 0, 1000, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rect belongs to no object here; rectIn() works from its fields and the parent rect
        // it is given.
        UIRect r;
        r.anchorMin = c.aMin;
        r.anchorMax = c.aMax;
        r.pivot = c.pivot;
        r.sizeDelta = c.size;
        r.anchoredPosition = c.pos;
        EXPECT_EQ(r.rectIn({0, 0, 1000, 500}), c.expect);
    }
}

TEST_F(UiTest, CanvasScalesByMatchFactorAndNestedRectsFollowTheirParents) {
    struct Case {
        Vec2 screen;
        float match, scale;
    };
    // On 1080x1920, match 0 follows the width, 1080 / 1920 = 0.5625, and match 1 the height, 1920
    // / 1080 = 1.7777778. Halfway gives 1, the geometric mean of the two; a plain average would
    // give about 1.17.
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1},    {{960, 540}, 0.5f, 0.5f},
        {{1080, 1920}, 0.5f, 1},  // a phone held upright
        {{1080, 1920}, 0, 0.5625f}, {{1080, 1920}, 1, 1.7777778f},
    };
    Canvas* canvas = scene().createObject("Canvas")->addComponent<Canvas>();
    for (const Case& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(c.screen), c.scale, 1e-5) << c.screen.x << "x" << c.screen.y;
    }
    canvas->matchWidthOrHeight = 0.5f;
    SceneObject* panel = scene().createObject("Panel", canvas->object());
    UIRect* pr = panel->addComponent<UIRect>();
    pr->anchorMin = {0, 0};
    pr->anchorMax = {0.5f, 1};
    pr->sizeDelta = {0, 0};
    SceneObject* holder = scene().createObject("Holder", panel);  // no rect of its own: passes the panel's on
    UIRect* br = scene().createObject("Btn", holder)->addComponent<UIRect>();
    br->anchorMin = br->anchorMax = br->pivot = {1, 1};
    br->sizeDelta = {100, 40};
    // The panel is the left half of the canvas, 960 units wide, and the button hangs from its top
    // right corner: x = 960 - 100 = 860. On the half-size screen the scale of 0.5 halves position
    // and size together.
    EXPECT_EQ(br->screenRect({1920, 1080}), (GuiRect{860, 0, 100, 40}));
    EXPECT_EQ(br->screenRect({960, 540}), (GuiRect{430, 0, 50, 20}));
}

// --- which widget a press reaches ------------------------------------------------------------------

class HitTestTest : public UiTest {
  protected:
    SceneObject* canvasIn(Scene& s, const char* name, int order) {
        SceneObject* o = s.createObject(name);
        o->addComponent<Canvas>()->sortingOrder = order;
        return o;
    }
    // Lays the canvases out again before each lookup, so a test can hide, show or reorder things
    // between two calls. It also refreshes the list that hits.canvases() returns.
    SceneObject* at(Vec2 p) {
        hits.layOut(scene(), engine->persistentScene(), screen);
        return hits.widgetAt(p);
    }
    // Joins the names without a separator, so canvases compared this way have one-letter names to
    // keep the order readable.
    std::string names(const std::vector<Canvas*>& canvases) {
        std::string s;
        for (const Canvas* c : canvases) s += c->object()->name();
        return s;
    }
    // The canvas scale is 1 at this size, so points on the screen and the units given to placeAt()
    // are the same numbers.
    const Vec2 screen{1920, 1080};
    CanvasHitTest hits;
};

TEST_F(HitTestTest, ThePressStopsAtTheTopmostWidgetOfACanvas) {
    SceneObject* canvas = canvasIn(scene(), "Canvas", 0);
    // Siblings created later are drawn on top, so the order of these blocks is part of the test. A
    // and B overlap from 100 to 200 on both axes, and Dead lies inside Cover.
    SceneObject* a = placeAt(scene(), canvas, "A", {0, 0, 200, 200});
    a->addComponent<Button>();
    SceneObject* b = placeAt(scene(), canvas, "B", {100, 100, 200, 200});
    b->addComponent<Button>();
    SceneObject* cover = placeAt(scene(), canvas, "Cover", {0, 300, 400, 100});
    cover->addComponent<Image>();
    SceneObject* stick = placeAt(scene(), canvas, "Stick", {500, 0, 300, 300});
    stick->addComponent<Joystick>();
    SceneObject* knob = placeAt(scene(), stick, "Knob", {100, 100, 100, 100});  // drawn over its stick
    knob->addComponent<Image>();
    SceneObject* off = placeAt(scene(), canvas, "Off", {0, 0, 400, 400});  // drawn over all of it
    off->addComponent<Button>()->setEnabled(false);
    SceneObject* dead = placeAt(scene(), canvas, "Dead", {0, 350, 100, 50});
    dead->addComponent<Button>()->interactable = false;

    // hit is the widget found at the point; taker is the object that would receive the press,
    // which may be a parent of it or nobody.
    struct Case {
        Vec2 point;
        SceneObject* hit;
        SceneObject* taker;
    };
    const Case cases[] = {
        {{50, 50}, a, a},                  // a switched-off widget takes nothing and hides nothing
        {{150, 150}, b, b},                // the later sibling is on top
        {{350, 350}, cover, nullptr},      // an image takes no press, and blocks what lies under it
        {{50, 375}, dead, dead},           // a button that cannot be pressed still stops the press
        {{650, 150}, knob, stick},         // a touch on the knob reaches its stick
        {{520, 20}, stick, stick},         //
        {{1000, 1000}, nullptr, nullptr},  // the world
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(at(c.point), c.hit);
        // The last row passes a null hit, so pressTaker() must accept null and answer null.
        EXPECT_EQ(CanvasHitTest::pressTaker(c.hit), c.taker);
    }
    EXPECT_EQ(CanvasHitTest::handlersOf(knob).size(), 1u);
    EXPECT_TRUE(CanvasHitTest::handlersOf(cover).empty());

    // An inactive widget gives up its place to the one beneath it, and an inactive canvas takes
    // its widgets out of the search.
    b->setActive(false);
    EXPECT_EQ(at({150, 150}), a);
    canvas->setActive(false);
    EXPECT_EQ(at({50, 50}), nullptr);
}

TEST_F(HitTestTest, CanvasesAreTriedTopmostFirstTheReverseOfTheirDrawingOrder) {
    // Three canvases with a button each at one spot: two of order 0 (one in each scene), one of order 5.
    Scene& kept = engine->persistentScene();
    SceneObject* low = canvasIn(scene(), "L", 0);
    SceneObject* high = canvasIn(scene(), "H", 5);
    SceneObject* persistent = canvasIn(kept, "P", 0);
    SceneObject* hidden = canvasIn(scene(), "X", 9);
    hidden->setActive(false);
    SceneObject* onLow = placeAt(scene(), low, "OnL", {0, 0, 100, 100});
    SceneObject* onHigh = placeAt(scene(), high, "OnH", {0, 0, 100, 100});
    SceneObject* onKept = placeAt(kept, persistent, "OnP", {0, 0, 100, 100});
    for (SceneObject* o : {onLow, onHigh, onKept, placeAt(scene(), hidden, "OnX", {0, 0, 100, 100})})
        o->addComponent<Button>();

    EXPECT_EQ(at({50, 50}), onHigh);
    // The hidden canvas is still listed and comes first because its order is 9. Leaving it out is
    // the job of widgetAt(), which the check above has just shown.
    EXPECT_EQ(names(hits.canvases()), "XHPL") << "running or not, topmost first";
    std::vector<Canvas*> drawn;
    // Gathered as L, H, P, X, so the sort has to move P ahead of H while keeping L before P, both
    // of order 0.
    for (SceneObject* o : {low, high, persistent, hidden}) drawn.push_back(o->getComponent<Canvas>());
    sortForDrawing(drawn);
    EXPECT_EQ(names(drawn), "LPHX") << "equal orders keep the order they were found in";

    onHigh->setActive(false);
    EXPECT_EQ(at({50, 50}), onKept) << "of equal orders, the one drawn last is on top";
    // With order -1 the persistent canvas falls below L. Belonging to the persistent scene puts it
    // on top only when orders are equal.
    persistent->getComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(at({50, 50}), onLow);
    high->getComponent<Canvas>()->sortingOrder = -5;
    onHigh->setActive(true);
    EXPECT_EQ(at({50, 50}), onLow);
}

TEST_F(HitTestTest, FingersLandingInOneFrameEachSeeWhatTheOnesBeforeThemChanged) {
    // A pedal under a panel's backdrop; pressing the panel's button hides the panel.
    SceneObject* canvas = canvasIn(scene(), "Canvas", 0);
    // Created before the panel, so the panel's full-size image covers it and would stop a press
    // aimed at the pedal.
    auto* gas = placeAt(scene(), canvas, "Gas", {1000, 0, 200, 200})->addComponent<HoldButton>();
    gas->axis = "Gas";
    SceneObject* panel = placeAt(scene(), canvas, "Panel", {0, 0, 1920, 1080});
    panel->addComponent<Image>();
    auto* hide = placeAt(scene(), panel, "Hide", {0, 0, 200, 200})->addComponent<Button>();
    hide->addPressListener([panel] { panel->setActive(false); });
    Input& in = engine->input();
    in.contactDown(1, {100, 100});
    // Both fingers go down before a single frame runs. The first hides the panel, and the second
    // must be looked up after that; with a lookup made for both beforehand, it would stop at the
    // backdrop and the pedal would stay up.
    in.contactDown(2, {1100, 100});
    frames(1);
    EXPECT_FALSE(panel->activeInHierarchy());
    EXPECT_TRUE(gas->pressed());
    EXPECT_EQ(in.getAxis("Gas"), 1.0f);
    in.contactUp(2, {1100, 100});
    in.contactUp(1, {100, 100});
    frames(1);
    EXPECT_FALSE(gas->pressed());
    EXPECT_EQ(in.contacts(), 0u);
}

// --- on-screen controls ----------------------------------------------------------------------------

TEST_F(UiTest, JoystickFeedsItsAxesWhileDraggedAndSnapsBackOnRelease) {
    SceneObject* o = scene().createObject("Stick");
    Joystick* j = o->addComponent<Joystick>();
    j->radius = 100;
    j->deadZone = 0.1f;
    SceneObject* knob = scene().createObject("Knob", o);
    UIRect* knobRect = knob->addComponent<UIRect>();
    j->handle = knob;
    Input& in = engine->input();

    in.drag(knob, 50, 20);  // a touch on the knob reaches its stick
    frames(1);
    // Drag distance over radius: 50 / 100 = 0.5 and 20 / 100 = 0.2. The dead zone of 0.1 does not
    // rescale values outside it.
    EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 0.2f);
    EXPECT_EQ(knobRect->anchoredPosition, (Vec2{50, 20}));
    EXPECT_EQ(in.getAxis("Mouse X"), 0.0f) << "a drag on a widget does not turn the view";
    // Drag amounts add up: 50 + 250 = 300 across and 20 - 20 = 0 up. The length is then limited to
    // the radius of 100, which gives 1 and 0.
    in.drag(knob, 250, -20);  // the same drag goes on, beyond the rim
    frames(1);
    EXPECT_NEAR(in.getAxis("Horizontal"), 1.0f, 1e-6);
    EXPECT_NEAR(in.getAxis("Vertical"), 0.0f, 1e-6);
    frames(1);  // no more drag: let go
    EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(j->held());
    EXPECT_EQ(knobRect->anchoredPosition, (Vec2{0, 0}));

    // A length of 5 on a radius of 100 is 0.05, below the dead zone of 0.1. The stick counts as
    // held although its axis stays at 0.
    in.drag(o, 5, 0);  // inside the dead zone
    frames(1);
    EXPECT_TRUE(j->held());
    EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);
}

TEST_F(UiTest, JoystickHiddenWhileHeldStopsFeedingAndCanDriveOtherAxes) {
    Joystick* j = scene().createObject("Stick")->addComponent<Joystick>();
    j->horizontalAxis = "Mouse X";
    j->verticalAxis = "Mouse Y";
    Input& in = engine->input();
    in.drag(j->object(), -100, 0);
    frames(1);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), -1.0f);
    // A drag without movement keeps the stick held in this frame, so the next step hides it while
    // it is in use.
    in.drag(j->object(), 0, 0);
    frames(1);
    j->object()->setActive(false);
    in.drag(j->object(), 30, 0);  // a hidden stick takes nothing: the drag turns the view instead
    frames(1);
    // Here the axis carries the raw 30 units of the drag. Through the stick it would have been a
    // share of the radius, never beyond 1.
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 30.0f);
    // Raw drag movement counts for the frame it happened in, so the axis falls back to 0 without a
    // release.
    frames(1);
    EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
}

TEST_F(UiTest, HoldButtonsFeedTheirAxisWhileHeld) {
    HoldButton* up = scene().createObject("Up")->addComponent<HoldButton>();
    HoldButton* down = scene().createObject("Down")->addComponent<HoldButton>();
    up->axis = down->axis = "Vertical";
    up->value = 1;
    down->value = -0.5f;
    Input& in = engine->input();
    down->pressDown();
    frames(1);
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), -0.5f);
    // An axis fed by a hold button can also be read as a button, with its down and up edges.
    EXPECT_TRUE(in.getButtonDown("Vertical"));
    up->pressDown();
    frames(1);
    // Both buttons are held at this point. Adding them would give 0.5, so the result of 1 shows
    // that the feeds are compared and not summed.
    EXPECT_FLOAT_EQ(in.getAxis("Vertical"), 1.0f) << "the larger magnitude wins";
    up->releaseUp();
    down->object()->setActive(false);  // hidden while held: lets go
    frames(1);
    // Both holders let go before this frame, one by release and one by being hidden, so the axis
    // is idle and its up edge is reported.
    EXPECT_EQ(in.getAxis("Vertical"), 0.0f);
    EXPECT_TRUE(in.getButtonUp("Vertical"));
    up->interactable = false;
    up->pressDown();
    frames(1);
    EXPECT_EQ(in.getAxis("Vertical"), 0.0f) << "a press does not reach a button that is not pressable";
}

// --- immediate-mode GUI ----------------------------------------------------------------------------

TEST_F(UiTest, GuiRecordsTheLastCompletedFrameAndPressNextPressesOnce) {
    UiHud* hud = scene().createObject("Hud")->addComponent<UiHud>();
    Gui& g = engine->gui();
    frames(1);
    ASSERT_EQ(g.lastFrame().size(), 2u);
    // Refers into the recorded frame, so it is read here before the next frames(1) replaces that
    // record.
    const GuiItem& label = g.lastFrame()[0];
    EXPECT_EQ(label.kind, GuiKind::Label);
    EXPECT_EQ(label.text, "Kills 0");
    EXPECT_EQ(label.fontSize, 30);
    EXPECT_EQ(label.rect, (GuiRect{20, 20, 200, 50}));
    EXPECT_EQ(g.lastFrame()[1].kind, GuiKind::Button);
    EXPECT_EQ(g.lastFrame()[1].fontSize, Gui::kDefaultFontSize);
    EXPECT_TRUE(g.drewText("Kills 0"));
    EXPECT_TRUE(g.drewText("Resume"));
    // The match is on the whole text: "Kills" is only the start of "Kills 0" and does not count.
    EXPECT_FALSE(g.drewText("Kills"));

    // Queued by label before the frame, and used up when a button with that label is drawn. The
    // HUD's button() call then returns true once, and the following frame does not press again.
    g.pressNext("Resume");
    g.pressNext("Main menu");  // never drawn: stays pending
    frames(1);
    EXPECT_EQ(hud->resumed, 1);
    EXPECT_TRUE(g.lastFrame()[1].pressed);
    frames(1);
    EXPECT_EQ(hud->resumed, 1);
    EXPECT_FALSE(g.pressPending("Resume"));
    EXPECT_TRUE(g.pressPending("Main menu"));

    hud->object()->setActive(false);
    frames(1);
    // A frame in which nothing is drawn replaces the record with an empty one; the earlier items
    // do not linger.
    EXPECT_TRUE(g.lastFrame().empty());
}

TEST_F(UiTest, GuiStateAndSkinApplyToFollowingDrawsAndResetEachFrame) {
    Gui& g = engine->gui();
    GuiSkin skin;
    skin.name = "hud";
    skin.fontSize = 24;
    // The frame is opened and closed by hand, without stepping the engine, so the test can look at
    // the record while drawing is still under way.
    g.beginFrame();
    g.setSkin(skin);
    g.setAlignment(TextAnchor::UpperRight);
    g.setColor({0, 0, 0.5f, 1});
    g.label({0, 0, 10, 10}, "a");
    g.texture({0, 0, 64, 64}, "logo");
    EXPECT_TRUE(g.lastFrame().empty()) << "the frame is not complete yet";
    g.endFrame();
    ASSERT_EQ(g.lastFrame().size(), 2u);
    // setFontSize() was not called in this frame, so the 24 comes from the skin.
    EXPECT_EQ(g.lastFrame()[0].fontSize, 24);
    EXPECT_EQ(g.lastFrame()[0].alignment, TextAnchor::UpperRight);
    EXPECT_EQ(g.lastFrame()[0].color, (Color{0, 0, 0.5f, 1}));
    EXPECT_EQ(g.lastFrame()[0].skin, "hud");
    EXPECT_FALSE(g.drewText("logo")) << "a texture's name is not drawn text";
    // Opening a new frame drops the skin, alignment and color, so one frame's settings cannot leak
    // into the next.
    g.beginFrame();
    EXPECT_EQ(g.skin(), nullptr);
    EXPECT_EQ(g.alignment(), TextAnchor::UpperLeft);
    EXPECT_EQ(g.color(), Color::white());
}

TEST_F(UiTest, SkinFieldsLoadFromTheSceneFile) {
    struct SkinCase {
        std::string skin;
        std::string error;  // empty: loads
    };
    // The name is the one key a skin cannot do without. A misspelt key is an error and not
    // ignored, and a wrong type is reported with the full path, skin.fontSize.
    const SkinCase cases[] = {
        {R"({"name": "hud", "fontSize": 20, "textColor": "#FF0000", "buttonBackground": "btn"})", ""},
        {R"({"fontSize": 20})", "a skin needs a non-empty \"name\""},
        {R"({"name": "hud", "colour": "#FF0000"})", "unknown skin key 'colour'"},
        {R"({"name": "hud", "fontSize": "big"})", "field 'skin.fontSize': expected an integer"},
    };
    for (const SkinCase& c : cases) {
        SCOPED_TRACE(c.skin);
        std::string error = load(
            R"({"objects": [{"name": "Hud", "components": [{"type": "UiSkinHolder", "fields": {"skin": )" +
            c.skin + "}}]}]}");
        // Success needs its own branch: searching for an empty text finds it in any message, so
        // the check below would pass even when loading failed.
        if (c.error.empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace nr::test

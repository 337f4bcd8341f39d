/*
 * Checks what game code reads from the engine's input after scripted calls, named sources and
 * pointer contacts have changed it. The tests change the input, run one or more frames and then
 * read, since a change shows only once a frame has begun. Down and up edges last one frame, so the
 * number of frames run between a change and a check matters. Sources and scripted holds meet in
 * the same named axes and keys, while contacts drive the pointer and the look axes.
 */
#include "EngineFixture.h"

#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

#include <string>
#include <vector>

namespace nr::test {
namespace {

class InputTest : public EngineTest {
  protected:
    Input& in() { return engine->input(); }
    // Button states over the next frames: "d" down this frame, "h" held, "u" up this frame, "-" none.
    std::string buttonTrace(const char* name, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            frames(1);
            // The edges are asked for before the held state, so a frame in which both read true is
            // written as the edge. A press held for three frames thus gives "dhh".
            s += in().getButtonDown(name) ? 'd'
                 : in().getButtonUp(name) ? 'u'
                 : in().getButton(name)   ? 'h'
                                          : '-';
        }
        return s;
    }
};

TEST_F(InputTest, HeldButtonGoesDownForOneFrameAndUpForOneFrame) {
    in().hold("Fire1", 1);
    EXPECT_FALSE(in().getButton("Fire1")) << "the state changes only when a frame begins";
    EXPECT_EQ(buttonTrace("Fire1", 3), "dhh");
    EXPECT_FLOAT_EQ(in().getAxis("Fire1"), 1);
    in().release("Fire1");
    EXPECT_EQ(buttonTrace("Fire1", 2), "u-");
    EXPECT_EQ(in().getAxis("Fire1"), 0.0f);
}

TEST_F(InputTest, AHeldAxisReadsAsAButtonAndKeepsItsSign) {
    in().hold("Horizontal", -1);
    frames(1);
    EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), -1);
    // The value is -1, so the button reading must go by the axis being off zero and not by its
    // being positive.
    EXPECT_TRUE(in().getButton("Horizontal"));
    EXPECT_EQ(in().getAxis("Vertical"), 0.0f);
    EXPECT_FALSE(in().getButton("Nothing"));
}

TEST_F(InputTest, TappedKeyIsDownForTheNextFrameOnlyWhateverTheCase) {
    in().tapKey("Escape");
    frames(1);
    EXPECT_TRUE(in().getKeyDown("Escape"));
    EXPECT_TRUE(in().getKey("escape"));
    EXPECT_FALSE(in().getKeyDown("C"));
    frames(1);
    EXPECT_FALSE(in().getKey("Escape"));
    EXPECT_FALSE(in().getKeyDown("Escape"));
    EXPECT_TRUE(in().getKeyUp("Escape"));
    frames(1);
    EXPECT_FALSE(in().getKeyUp("Escape"));
}

TEST_F(InputTest, SourcesCombineByLargestMagnitude) {
    Input::SourceId pad = in().addSource("gamepad");
    Input::SourceId keys = in().addSource("keyboard");
    in().setAxisSource(pad, "Horizontal", 0.4f);
    in().setAxisSource(keys, "Horizontal", -1);
    in().hold("Horizontal", 0.2f);
    frames(1);
    // The candidates are 0.4, -1 and 0.2. The largest magnitude wins with its sign, and they are
    // not summed, which would give -0.4. As sources drop out, the next largest shows: 0.4, then
    // the scripted 0.2.
    EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), -1);
    in().clearSource(keys);
    frames(1);
    EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), 0.4f);
    in().removeSource(pad);
    frames(1);
    EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), 0.2f);
    in().setAxisSource(pad, "Horizontal", 1);  // a removed source writes nothing
    frames(1);
    EXPECT_FLOAT_EQ(in().getAxis("Horizontal"), 0.2f);
}

TEST_F(InputTest, KeysFromTwoSourcesStayDownUntilBothLetGo) {
    Input::SourceId a = in().addSource("keyboard");
    Input::SourceId b = in().addSource("remote");
    in().setKeySource(a, "C", true);
    in().setKeySource(b, "c", true);
    frames(1);
    EXPECT_TRUE(in().getKeyDown("C"));
    // One source lets go while the other still holds: the key stays down without a second down
    // edge, and the up edge waits for the last release.
    in().setKeySource(a, "C", false);
    frames(1);
    EXPECT_TRUE(in().getKey("C"));
    EXPECT_FALSE(in().getKeyDown("C"));
    in().setKeySource(b, "C", false);
    frames(1);
    EXPECT_TRUE(in().getKeyUp("C"));
}

TEST_F(InputTest, AKeyTappedBetweenTwoFramesIsPressedForOneFrame) {
    Input::SourceId k = in().addSource("keyboard");
    in().setKeySource(k, "Escape", true);
    // Both changes arrive before a frame begins, so the source's final state is up. The press has
    // to be remembered for one frame or a quick tap would be lost.
    in().setKeySource(k, "Escape", false);
    frames(1);
    EXPECT_TRUE(in().getKeyDown("Escape"));
    frames(1);
    EXPECT_FALSE(in().getKey("Escape"));
    EXPECT_TRUE(in().getKeyUp("Escape"));
    frames(1);
    EXPECT_FALSE(in().getKeyUp("Escape"));
}

TEST_F(InputTest, ScriptedDragFeedsMouseAxesForOneFrameAndMarksWhatWasDragged) {
    SceneObject* car = scene().createObject("Car");
    SceneObject* body = scene().createObject("Body", car);
    SceneObject* other = scene().createObject("Other");
    // The hold gives the drag something to override: 12 replaces 0.5 and does not add to it.
    in().hold("Mouse X", 0.5f);
    in().drag(body, 12, -3);
    frames(1);
    EXPECT_FLOAT_EQ(in().getAxis("Mouse X"), 12);
    EXPECT_FLOAT_EQ(in().getAxis("Mouse Y"), -3);
    EXPECT_TRUE(in().pointer().wentDown);
    EXPECT_EQ(in().pointer().over, body);
    EXPECT_TRUE(in().dragging(body));
    EXPECT_TRUE(in().dragging(car)) << "dragging a part drags the whole";
    EXPECT_FALSE(in().dragging(other));
    EXPECT_FALSE(in().pointerOnWidget());
    frames(1);
    EXPECT_FLOAT_EQ(in().getAxis("Mouse X"), 0.5f) << "the scripted hold was kept under the drag";
    EXPECT_EQ(in().getAxis("Mouse Y"), 0.0f);
    EXPECT_TRUE(in().pointer().wentUp);
    EXPECT_FALSE(in().dragging(car));
}

TEST_F(InputTest, TheFirstContactOffTheWidgetsIsThePointerAndEveryOneTurnsTheView) {
    // A picture at (50, 50)-(150, 150): a press on it goes to no widget, so it is the pointer's.
    SceneObject* canvas = scene().createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* picture = scene().createObject("Picture", canvas);
    UIRect* r = picture->addComponent<UIRect>();
    // Anchors and pivot at the top left with y running up make {50, -50} a point 50 in from the
    // left and 50 down. No size is set, so the test leans on UIRect's default covering (100, 100)
    // but not (230, 90).
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    r->anchoredPosition = {50, -50};
    picture->addComponent<Image>();

    in().contactMove(Input::kMouse, {100, 100});  // the mouse hovers
    frames(1);
    EXPECT_FALSE(in().pointer().pressed);
    EXPECT_EQ(in().pointer().position, (Vec2{100, 100}));
    in().contactDown(Input::kMouse, {100, 100});
    frames(1);
    EXPECT_TRUE(in().pointer().wentDown);
    EXPECT_EQ(in().pressTarget(), picture);
    in().contactMove(Input::kMouse, {230, 90});  // moved off it, still held
    frames(1);
    // From (100, 100) to (230, 90) is (130, -10). Screen y grows downwards, so the -10 reads as
    // +10 on Mouse Y.
    EXPECT_EQ(in().pointer().delta, (Vec2{130, -10}));
    EXPECT_EQ(in().pointer().over, nullptr);
    EXPECT_TRUE(in().dragging(picture)) << "the drag belongs to what the pointer went down on";
    EXPECT_NEAR(in().getAxis("Mouse X"), 130 * Input::kLookPerPixel, 1e-5);
    EXPECT_NEAR(in().getAxis("Mouse Y"), 10 * Input::kLookPerPixel, 1e-5) << "up the screen is up";
    in().contactUp(Input::kMouse, {230, 90});
    frames(1);
    EXPECT_TRUE(in().pointer().wentUp);
    EXPECT_EQ(in().pressTarget(), nullptr);
    EXPECT_EQ(in().contacts(), 0u);

    // A finger lands away from where the pointer was: the pointer moves there first, unpressed, so
    // that the jump is no drag.
    in().contactDown(7, {900, 500});
    frames(1);
    EXPECT_FALSE(in().pointer().pressed);
    EXPECT_EQ(in().getAxis("Mouse X"), 0.0f);
    frames(1);
    EXPECT_TRUE(in().pointer().wentDown);
    EXPECT_EQ(in().pointer().delta, (Vec2{0, 0}));
    // A second finger on the world is not the pointer, but its motion turns the view with the first's.
    in().contactDown(8, {1200, 500});
    frames(1);
    in().contactMove(7, {910, 500});
    in().contactMove(8, {1220, 500});
    frames(1);
    // Finger 7 moved 10 pixels and finger 8 moved 20, so the view turns by 30, while the position
    // is finger 7's alone.
    EXPECT_NEAR(in().getAxis("Mouse X"), (10 + 20) * Input::kLookPerPixel, 1e-5);
    EXPECT_EQ(in().pointer().position, (Vec2{910, 500}));
    EXPECT_EQ(in().contacts(), 2u);
    in().releaseContacts();  // the window lost focus
    frames(1);
    EXPECT_TRUE(in().pointer().wentUp);
    EXPECT_EQ(in().getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(in().contacts(), 0u);
}

}  // namespace
}  // namespace nr::test

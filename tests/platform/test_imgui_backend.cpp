// The window's GUI painter run without a GL context: ImGui builds its fonts and lays out every frame,
// and the buttons answer the engine's pointer as the player's mouse or finger gives it.

#include "EngineFixture.h"

#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/UIRect.h"
#include "platform/window/ImGuiGuiBackend.h"
#include "platform/window/PointerInput.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

namespace nr::test {
namespace {

constexpr Vec2 kScreen{1920, 1080};

// A pause screen: a title and one button, with a hold button of a canvas over the button's left end.
struct ImGuiTestHud : Behaviour {
    int resumed = 0;
    void onGUI() override {
        Gui& gui = engine().gui();
        gui.setAlignment(TextAnchor::MiddleCenter);
        gui.label({0, 550, 1920, 30}, "Pause");
        if (gui.button({810, 600, 300, 40}, "Resume")) ++resumed;
        gui.texture({900, 300, 120, 120}, "logo");
    }
};

class ImGuiBackendTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto backend = std::make_unique<ImGuiGuiBackend>(
            engine->input(), engine->gui(),
            [](std::string_view, unsigned& texture, float uv[4], float& border) {
                border = 0.4f;  // every picture a sliced panel
                texture = 7;    // any name: a picture somewhere, never drawn without GL
                uv[0] = uv[1] = 0, uv[2] = uv[3] = 0.5f;
                return true;
            });
        backend_ = backend.get();
        engine->gui().setBackend(std::move(backend));
        pointer = std::make_unique<PointerInput>(engine->input());
    }
    void TearDown() override {
        pointer.reset();
        EngineTest::TearDown();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            pointer->feed();
            frames(1);
        }
    }
    void click(Vec2 down, Vec2 up) {
        pointer->mouseMove(down);
        step();
        pointer->mouseButton(PointerInput::MouseButton::Left, true, down);
        step();
        pointer->mouseMove(up);
        pointer->mouseButton(PointerInput::MouseButton::Left, false, up);
        step(3);
    }
    ImGuiTestHud* hud() {
        if (!hud_) hud_ = scene().createObject("Hud")->addComponent<ImGuiTestHud>();
        return hud_;
    }

    static constexpr Vec2 kOnButton{1000, 620}, kOffButton{1000, 680}, kOnWidget{830, 620};
    ImGuiGuiBackend* backend_ = nullptr;
    ImGuiTestHud* hud_ = nullptr;
    std::unique_ptr<PointerInput> pointer;
};

TEST_F(ImGuiBackendTest, AButtonIsClickedOnceByAPressAndReleaseOnIt) {
    EXPECT_TRUE(backend_->fontsLoaded());
    hud();
    click(kOnButton, kOnButton);
    EXPECT_EQ(hud()->resumed, 1);
    click(kOnButton, kOffButton);  // slid off before letting go
    click(kOffButton, kOnButton);  // slid on
    EXPECT_EQ(hud()->resumed, 1);

    // A quick tap, down and up between two frames, is a click too (the pointer spreads it over two).
    pointer->mouseButton(PointerInput::MouseButton::Left, true, kOnButton);
    pointer->mouseButton(PointerInput::MouseButton::Left, false, kOnButton);
    step(3);
    EXPECT_EQ(hud()->resumed, 2);
}

TEST_F(ImGuiBackendTest, APointerHeldByACanvasWidgetNeverClicksTheButtonUnderIt) {
    hud();
    SceneObject* canvas = scene().createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* o = scene().createObject("Gas", canvas);
    UIRect* r = o->addComponent<UIRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = {kOnWidget.x, kScreen.y - kOnWidget.y};  // canvas y runs up
    r->sizeDelta = {60, 60};
    auto* gas = o->addComponent<HoldButton>();
    gas->axis = "Gas";
    step();

    // Through the window's mouse (whose press the widget takes alone) and as a scenario's drag on the
    // widget, which holds the pointer where the mouse left it.
    for (bool scripted : {false, true}) {
        auto hold = [&](bool down) {
            if (!scripted) pointer->mouseButton(PointerInput::MouseButton::Left, down, kOnWidget);
            for (int i = 0; i < (down ? 1 : 3); ++i) {
                if (scripted && down) engine->input().drag(o, 0, 0);
                pointer->feed();
                frames(1);
            }
        };
        hold(true);
        EXPECT_EQ(engine->input().getAxis("Gas"), 1.0f) << "the widget has the pointer";
        hold(false);
        EXPECT_EQ(hud_->resumed, 0) << (scripted ? "scripted" : "window");
    }

    pointer->fingerDown(2, kOnButton);  // a finger beside the widget still presses the button
    step();
    pointer->fingerUp(2, kOnButton);
    step(3);
    EXPECT_EQ(hud_->resumed, 1);
}

TEST_F(ImGuiBackendTest, TheRecordKeepsWhatWasDrawnAndScriptedPressesStillWork) {
    hud();
    step(2);
    const auto& items = engine->gui().lastFrame();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, GuiKind::Label);
    EXPECT_EQ(items[0].alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(items[1].kind, GuiKind::Button);
    EXPECT_EQ(items[2].text, "logo");
    EXPECT_TRUE(engine->gui().drewText("Resume"));
    engine->gui().pressNext("Resume");
    step();
    EXPECT_EQ(hud_->resumed, 1);
    EXPECT_TRUE(engine->gui().lastFrame()[1].pressed);
    // And ImGui was given the frame to draw: the title, the button and the picture.
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->TotalVtxCount, 100);
}

// Where a label's glyphs land, in the pixels of a drawable half the GUI screen's size.
TEST_F(ImGuiBackendTest, LabelsSitInTheirRectangleScaledToTheDrawable) {
    backend_->setDrawableSize(960, 540);
    struct Case {
        TextAnchor align;
        const char* text;
        // Expected edges of the glyphs (NAN: not checked), scaled rect 50,50 .. 250,100, 15 px text.
        float left, right, top, bottom;
    };
    const float no = NAN;
    const Case cases[] = {
        {TextAnchor::UpperLeft, "Score 0", 50, no, 50, no},
        {TextAnchor::UpperRight, "ARMOR 100", no, 250, 50, no},
        {TextAnchor::LowerCenter, "Pause", no, no, no, 100},
        {TextAnchor::MiddleCenter, "Game Over", no, no, no, no},
    };
    for (const Case& c : cases) {
        Gui& gui = engine->gui();
        gui.beginFrame();
        gui.setFontSize(30);
        gui.setColor({0, 0, 0.5f, 1});  // dark: no shadow to widen the glyphs
        gui.setAlignment(c.align);
        gui.label({100, 100, 400, 100}, c.text);
        gui.endFrame();
        ImDrawData* data = ImGui::GetDrawData();
        ASSERT_NE(data, nullptr);
        float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y), x1 = std::max(x1, v.pos.x),
                y1 = std::max(y1, v.pos.y);
        const std::string at = textAnchorName(c.align).data();
        ASSERT_LT(x0, x1) << at;
        EXPECT_GE(x0, 50) << at;
        EXPECT_LE(x1, 250) << at;
        EXPECT_GE(y0, 50) << at;
        EXPECT_LE(y1, 100) << at;
        EXPECT_LT(y1 - y0, 16) << at << ": one line of 15 px";
        if (!std::isnan(c.left)) {
            EXPECT_LT(x0 - c.left, 3) << at;
        }
        if (!std::isnan(c.right)) {
            EXPECT_LT(c.right - x1, 3) << at;
        }
        if (!std::isnan(c.top)) {
            EXPECT_LT(y0 - c.top, 5) << at;
        }
        if (!std::isnan(c.bottom)) {
            EXPECT_LT(c.bottom - y1, 5) << at;
        }
        if (c.align == TextAnchor::MiddleCenter) {
            EXPECT_NEAR((x0 + x1) * 0.5f, 150, 2) << at;
            EXPECT_NEAR((y0 + y1) * 0.5f, 75, 3) << at;
        }
    }
}

TEST_F(ImGuiBackendTest, LongLabelsWrapAtTheRectangleWidth) {
    Gui& gui = engine->gui();
    gui.beginFrame();
    gui.setFontSize(20);
    gui.label({0, 0, 120, 200}, "R Mouse : Switch Guns C : Change Camera");
    gui.endFrame();
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    float x1 = 0, y1 = 0;
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
            x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
    EXPECT_LE(x1, 120 + 2) << "within the width, shadow aside";
    EXPECT_GT(y1, 3 * 20) << "on several lines";
}

}  // namespace
}  // namespace nr::test

using nr::test::ImGuiTestHud;
NR_REGISTER(ImGuiTestHud, c) {
    (void)c;
}

// The mission's panels as shipped, laid out on windows from 960×540 to 2560×1440 and from 4:3 to 21:9:
// each card lies inside the window and everything on it that is pressed or read lies inside the card.

#include "../platform/CaseName.h"
#include "../platform/EngineFixture.h"

#include "platform/scene/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

#include <string>

namespace nr::test {
namespace {

struct WindowCase {
    const char* name;
    Vec2 size;
};

class PanelsFit : public QuietEngineTest, public ::testing::WithParamInterface<WindowCase> {};

bool inside(const GuiRect& inner, const GuiRect& outer) {
    constexpr float kSlack = 0.5f;  // rounding of the scaled layout
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}

TEST_P(PanelsFit, EveryCardAndWhatIsOnItFitsTheWindow) {
    const Vec2 screen = GetParam().size;
    // Under a canvas set as the mission scene's is.
    SceneObject* canvasObject = scene().createDetached("Canvas");
    Canvas* canvas = canvasObject->addComponent<Canvas>();
    canvas->referenceResolution = {1920, 1080};
    canvas->matchWidthOrHeight = 0.5f;
    std::string error;
    SceneObject* flow = loadPrefab(scene(), "mission_flow", error);
    ASSERT_NE(flow, nullptr) << error;
    flow->setParent(canvasObject, false);

    const GuiRect window{0, 0, screen.x, screen.y};
    int cards = 0;
    for (SceneObject* panel : flow->children()) {
        SceneObject* card = panel->findChild("Card");
        if (!card) continue;
        ++cards;
        GuiRect c = card->getComponent<UIRect>()->screenRect(screen);
        EXPECT_TRUE(inside(c, window)) << panel->name();
        for (SceneObject* part : card->children()) {
            // The badge sits on the card's top edge by design; it is neither pressed nor read.
            if (part->name() == "Badge") continue;
            GuiRect r = part->getComponent<UIRect>()->screenRect(screen);
            EXPECT_TRUE(inside(r, c))
                << panel->name() << "/" << part->name() << " at " << r.x << "," << r.y << " " << r.w << "x"
                << r.h << " on a card at " << c.x << "," << c.y << " " << c.w << "x" << c.h;
        }
    }
    EXPECT_EQ(cards, 5);  // pause, win, fail, time-up, quit
}

INSTANTIATE_TEST_SUITE_P(
    Table, PanelsFit,
    ::testing::Values(WindowCase{"Small16x9", {960, 540}}, WindowCase{"Hd16x9", {1280, 720}},
                      WindowCase{"Large16x9", {2560, 1440}}, WindowCase{"FourThree", {1024, 768}},
                      WindowCase{"LargeFourThree", {1600, 1200}}, WindowCase{"Ultrawide21x9", {2560, 1080}},
                      WindowCase{"Small21x9", {1260, 540}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nr::test

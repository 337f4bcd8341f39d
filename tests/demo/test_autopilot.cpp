// The autopilot keeps what it found on the level's screen across frames; the level may destroy any of
// it while it plays (under the address sanitizer a pointer kept past the free is a crash).

#include "../platform/EngineFixture.h"

#include "demo/Autopilot.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace nr::test {

class AutopilotTest : public QuietEngineTest {};

TEST_F(AutopilotTest, ButtonsAndTitlesTheLevelDestroysAreLetGo) {
    SceneObject* panel = scene().createObject("Panel");
    SceneObject* ok = scene().createObject("OK", panel);
    ok->addComponent<Button>();
    ok->addComponent<Text>()->text = "OK";
    scene().createObject("Clock", panel)->addComponent<Text>()->text = "02:00";
    SceneObject* host = engine->persistentScene().createObject("Autopilot");
    Autopilot* pilot = host->addComponent<Autopilot>();
    frames(2);
    Component::destroy(panel);
    frames(3);
    EXPECT_EQ(scene().find("Panel"), nullptr) << "freed";
    EXPECT_FALSE(pilot->won || pilot->lost);
    EXPECT_EQ(pilot->state, "waiting");
}

}  // namespace nr::test

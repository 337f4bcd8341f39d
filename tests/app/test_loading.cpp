/*
 * Drives the loading component through a failed scene load and through its typed-out text. The
 * fixture puts the component on a live object with a hidden panel below it, so a test can call it
 * directly and read back the panel, the text, the console and the number of running coroutines.
 */
#include "../platform/EngineFixture.h"

#include "app/loading.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace nr::test {

class Loading : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        SceneObject* o = scene().createDetached("Loader");
        screen = o->addComponent<loading>();
        screen->load = scene().createDetached("LoadingPanel", o);
        screen->load->setActive(false);
        screen->slider = screen->load->addComponent<Slider>();
        screen->dailog = o->addComponent<Text>();
        scene().goLive({o});
        frames(1);
    }
    loading* screen = nullptr;
};

TEST_F(Loading, UnknownSceneHidesThePanelAgainAndTheSceneCarriesOn) {
    Scene* before = &scene();
    engine->time().setTimeScale(0);  // pressed on the pause panel
    screen->load_screen("Vok52_Nowhere");
    frames(3);
    EXPECT_FALSE(screen->load->activeSelf());
    EXPECT_EQ(&scene(), before);
    // A failed load has to leave the pause as it was.
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 0);
    bool explained = false;
    for (const ConsoleLine& l : console().lines())
        explained |=
            l.level == LogLevel::Error &&
            l.text.find("loading on 'Loader': cannot load scene \"Vok52_Nowhere\"") != std::string::npos;
    EXPECT_TRUE(explained);
    EXPECT_EQ(screen->runningCoroutines(), 0);
}

TEST_F(Loading, ChatingTypesOneCharacterPerStep) {
    // Five characters but six bytes: é takes two in UTF-8, so stepping by bytes would show half a
    // letter.
    screen->sentences = "Hi é!";
    screen->TypingSpeed = 0.1f;
    ASSERT_TRUE(screen->startCoroutine("Chating"));
    EXPECT_EQ(screen->dailog->text, "H");
    // Letters come at 0, 0.1, 0.2, 0.3 and 0.4 s: three are out at 0.25, four at 0.35, and by 0.55
    // the routine has ended.
    runFor(0.25);
    EXPECT_EQ(screen->dailog->text, "Hi ");
    runFor(0.1);
    EXPECT_EQ(screen->dailog->text, "Hi é");
    runFor(0.2);
    EXPECT_EQ(screen->dailog->text, "Hi é!");
    EXPECT_EQ(screen->runningCoroutines(), 0);
}

}  // namespace nr::test

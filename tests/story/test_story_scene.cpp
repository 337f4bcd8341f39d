/*
 * Loads a scene written as JSON text and plays it through the engine, to check that story fields
 * bind by name and that cutscene, dialogue and level objects hand over to each other. The loaded
 * scene replaces the active one, the first frame switches on the cutscene of level 0, and the chat
 * panel is open and typing by about five seconds. A click on the skip button then closes both and
 * shows the HUD and the level's objects. The steps share one engine and its clock, so their order
 * matters.
 */
#include "../platform/EngineFixture.h"

#include "mission/TIMER.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "story/TowerCam.h"
#include "story/dailogs.h"

namespace nr::test {

// Every story class with every field under its own name, as the city scene wires them; level 0 plays
// a cutscene started by the generic call-on-enable component, and its skip button is bound to the dialogue.
constexpr const char* kScene = R"({"objects": [
  {"name": "GameManager", "id": "gm", "components": [
    {"type": "Vok52MyGameManager", "fields": {"objectivePanel": "#objective", "levelobjects": ["#objects0"]}},
    {"type": "Vok52GAME_MANAGER"},
    {"type": "dailogs", "fields": {"dailog": "#chatText", "sentences1": ["Hold on, help is coming."],
      "TypingSpeed": 0.02, "next": "#next", "chatting": "#chat", "UI": "#hud", "Cutscnes": ["#cut0"],
      "TimerBar": "#timerBar", "otherCamera": "#cam", "skipbtn": "#skip"}}]},
  {"name": "Objective", "id": "objective", "active": false},
  {"name": "Objects0", "id": "objects0", "active": false},
  {"name": "Chat", "id": "chat", "active": false, "children": [
    {"name": "ChatText", "id": "chatText", "components": [{"type": "Text"}]},
    {"name": "Next", "id": "next", "components": [{"type": "Button"}]}]},
  {"name": "HUD", "id": "hud", "active": false},
  {"name": "TimerBar", "id": "timerBar", "active": false},
  {"name": "CutsceneCamera", "id": "cam"},
  {"name": "Cutscene0", "id": "cut0", "active": false, "components": [{"type": "Cutscene4"},
    {"type": "CallOnEnable", "fields": {"component": "Cutscene4", "operation": "working"}}], "children": [
    {"name": "Skip", "id": "skip", "components": [{"type": "Button", "fields": {"onClick": [
      {"target": "#gm", "component": "dailogs", "op": "offPanal"}]}}]}]},
  {"name": "Others", "active": false, "children": [
    {"name": "A", "id": "a"}, {"name": "B", "id": "b"}, {"name": "C", "id": "c"},
    {"name": "Worker", "id": "worker", "components": [{"type": "Animator", "fields": {"controller": {
      "parameters": [{"name": "Fall", "type": "bool"}], "states": [{"name": "idle"}]}}}]},
    {"name": "First", "components": [{"type": "CutScene1new", "fields": {
      "CutSceneCameras": ["#a", "#b", "#c", "#a", "#b"], "SparkParticle": "#a", "BlastParticle": "#b",
      "fireparticle": "#c", "PoliceCars": "#a", "Police": "#b", "DoctorMan": "#c"}}]},
    {"name": "Pilot", "components": [{"type": "cutscene2", "fields": {"pilot": "#a"}}]},
    {"name": "Ride", "components": [{"type": "cutscene3", "fields": {"passanger": "#a", "billboard": "#b"}},
                                    {"type": "PathMover", "fields": {"waypoints": ["#a", "#b"]}}]},
    {"name": "Five", "components": [{"type": "cutscene5"}]},
    {"name": "Six", "components": [{"type": "cutscene6"}, {"type": "cutscene7"}, {"type": "cutscene8"}]},
    {"name": "Workers", "components": [{"type": "cutscene112", "fields": {
      "Worker": "#a", "Worker1": "#b", "Worker2": "#c"}}]},
    {"name": "Tower", "components": [
      {"type": "TowerShockScene", "fields": {"workerAnim": "#worker", "sparkParticles": ["#a", "#b"],
        "worker1": "#worker", "worker2": "#c"}},
      {"type": "TowerCam", "fields": {"target": "#worker", "right": true}}]},
    {"name": "Banner", "components": [{"type": "textAnimation", "fields": {
      "dailog": "#chatText", "sentences": "Night", "TypingSpeed": 0.1}}]}]}
]})";

class StoryScene : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        // Static fields such as TIMER::ispause belong to no scene object, so replacing the scene
        // does not restore them; without this reset a value left by an earlier test could decide
        // the result here.
        Registry::get().resetSharedFields();
    }
    // The lookup must also reach inactive objects, because the test asks for Cutscene0 and Chat
    // after they are switched off. Callers dereference the result at once, so a name has to exist
    // in kScene.
    SceneObject* find(const char* name) const { return engine->scene().find(name, true); }
};

TEST_F(StoryScene, LoadsByTheFieldNamesAndTheSkipButtonHandsOver) {
    SceneLoad load = SceneFile::loadString(*engine, kScene, "story.json");
    // Stops before the scene is moved into the engine, and prints the loader's own message as the
    // reason.
    ASSERT_TRUE(load) << load.error;
    engine->replaceActiveScene(std::move(load.scene));
    frames(1);
    EXPECT_TRUE(find("Cutscene0")->activeSelf());
    // Tower sits under the inactive Others, so this is the value read from the text and not one
    // that TowerCam reached by running.
    EXPECT_TRUE(find("Tower")->getComponent<TowerCam>()->right);
    runFor(5.1);
    ASSERT_TRUE(find("Chat")->activeSelf());
    // The sentence has 24 characters; at 0.02 s for each, typing takes 24 x 0.02 = 0.48 s, so one
    // second leaves room for the Next button to appear too.
    runFor(1);
    EXPECT_EQ(find("ChatText")->getComponent<Text>()->text, "Hold on, help is coming.");
    EXPECT_TRUE(find("Next")->activeSelf());

    // The click travels through the onClick entry to offPanal on the GameManager object. No frame
    // runs before the checks below, so the whole handover has to happen inside the call.
    find("Skip")->getComponent<Button>()->click();
    EXPECT_FALSE(find("Cutscene0")->activeSelf());
    EXPECT_FALSE(find("Chat")->activeSelf());
    EXPECT_TRUE(find("HUD")->activeSelf());
    EXPECT_TRUE(find("Objects0")->activeSelf());
    EXPECT_TRUE(TIMER::ispause);
}

}  // namespace nr::test

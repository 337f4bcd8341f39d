#pragma once
// The mission scene of the mission tests with the story on top: the dialogue and its chat panel, one
// (empty) cutscene object per level, the objective panel and the level objects.

#include "../mission/MissionScene.h"

#include "story/dailogs.h"

#include <string>
#include <vector>

namespace nr::test {

class StoryTest : public MissionTest {
  protected:
    void buildStory(int clevels = 0, int levelCount = 11) {
        settings().setInt("Clevels", clevels);
        build(levelCount);
        dialogue = make("Dialogue")->addComponent<dailogs>();
        chat = make("Chat", nullptr, false);
        label = make("ChatText", chat)->addComponent<Text>();
        nextButton = make("Next", chat)->addComponent<Button>();
        dialogue->dailog = label;
        dialogue->next = nextButton;
        dialogue->chatting = chat;
        dialogue->UI = make("HUD", nullptr, false);
        dialogue->TimerBar = make("TimerBar", nullptr, false);
        dialogue->otherCamera = make("CutsceneCamera");
        dialogue->skipbtn = make("Skip");
        dialogue->TypingSpeed = 0.05f;
        SceneObject* cutscenes = make("Cutscenes");
        SceneObject* levelObjects = make("LevelObjects");
        for (int i = 0; i < levelCount; ++i) {
            dialogue->sentences1.push_back("Line " + std::to_string(i));
            dialogue->Cutscnes.push_back(make("Cutscene" + std::to_string(i), cutscenes, false));
            level->levelobjects.push_back(make("Objects" + std::to_string(i), levelObjects, false));
        }
        objective = make("Objective", nullptr, false);
        level->objectivePanel = objective;
    }

    void playStory(int clevels = 0) {
        buildStory(clevels);
        goLive();
    }

    /// A new, empty scene in place of the current one, as a scene load leaves it.
    void loadFreshScene() {
        engine->replaceActiveScene(std::make_unique<Scene>(*engine, "VokNightCity", 2));
        roots.clear();
    }

    /// Runs 10 ms frames for `seconds`.
    void advance(double seconds) { frames(int(seconds / 0.01 + 0.5), 0.01); }

    SceneObject* cutscene(int level) const { return dialogue->Cutscnes[size_t(level)]; }
    bool chatOpen() const { return chat->activeSelf(); }

    dailogs* dialogue = nullptr;
    SceneObject* chat = nullptr;
    Text* label = nullptr;
    Button* nextButton = nullptr;
    SceneObject* objective = nullptr;
};

}  // namespace nr::test

#pragma once
// The mission's opening dialogue: on the first frame it starts the level's cutscene and holds the
// clock; the cutscene's end opens the chat panel, where the level's line is typed out; closing the panel
// hands control to the player (clock running, HUD on, cutscene gone, the level's objects shown).

#include "platform/scene/Component.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Button;
class Text;

class dailogs : public Behaviour {
  public:
    /// The dialogue of the mission scene created last; the cutscenes reach it here.
    inline static dailogs* instance = nullptr;
    Text* dailog = nullptr;
    std::vector<std::string> sentences1;
    int index = 0;
    float TypingSpeed = 0.05f;
    Button* next = nullptr;
    SceneObject* chatting = nullptr;
    SceneObject* UI = nullptr;
    /// Conversation starts and accepted skips in this run of the game; never reset.
    inline static int i = 0;
    std::vector<SceneObject*> Cutscnes;
    int Levelno = 0;
    SceneObject* TimerBar = nullptr;
    SceneObject* otherCamera = nullptr;
    SceneObject* skipbtn = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// Opens the chat panel and starts the conversation (the end of every cutscene).
    void OnPanelOn();
    /// Types the line at `index`, and counts the start in `i`.
    void StartConversation();
    /// Goes on to the next line, but only when `i` is even.
    void skip();
    /// Closes the dialogue and hands control to the player.
    void offPanal();
    /// Types the entry of `sentences1` at `index` into `dailog`.
    Routine Chating();

  private:
    /// A stored level number brought into a list, warning once per list when it lies outside.
    int levelIn(int level, size_t size, std::string_view field, std::string_view source);
    SceneObject* levelCutscene();

    std::set<std::string, std::less<>> warned_;
    bool reportedNext_ = false;
};

}  // namespace nr

/*
 * Carries a level from its cutscene through the typed dialogue into play. start chooses the
 * cutscene and the line, OnPanelOn opens the panel and starts typing, update reveals the next
 * button when the line is complete, and offPanal closes up and shows the level's objects. They
 * share index, which start sets, skip advances, and update and Chating check against the list
 * before use.
 */
#include "story/dailogs.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "mission/TIMER.h"
#include "mission/Vok52GAME_MANAGER.h"
#include "mission/Vok52MyGameManager.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "story/Typewriter.h"

#include <algorithm>

namespace nr {

void dailogs::awake() {
    instance = this;
}

void dailogs::onDestroy() {
    // If another dialogue has already taken over instance, destroying this one must leave that
    // pointer alone.
    if (instance == this) instance = nullptr;
}

void dailogs::start() {
    if (SceneObject* cutscene = levelCutscene()) cutscene->setActive(true);
    Levelno = keys::read(keys::Clevels);
    // false goes with the clock being held; offPanal sets true when play begins.
    TIMER::ispause = false;
    if (Button* b = required(next, *this, "next"))
        b->object()->setActive(false);
    else
        reportedNext_ = true;
    int line = levelIn(Levelno, sentences1.size(), "sentences1", "\"Clevels\"");
    // levelIn gives -1 only for an empty list; index then keeps the raw level, which update and
    // Chating reject.
    index = line < 0 ? Levelno : line;
}

void dailogs::update() {
    if (!dailog || dailog->destroyed() || index < 0 || size_t(index) >= sentences1.size()) return;
    // Typing appends piece by piece, so equality means the line is complete; any other text in the
    // label keeps the button from being shown.
    if (dailog->text != sentences1[size_t(index)]) return;
    if (next && !next->destroyed()) {
        next->object()->setActive(true);
    } else if (!reportedNext_) {
        reportMissing(*this, "next");
        reportedNext_ = true;
    }
}

void dailogs::OnPanelOn() {
    setActiveRef(chatting, true, *this, "chatting");
    StartConversation();
}

void dailogs::StartConversation() {
    startCoroutine("Chating");
    ++i;
}

void dailogs::skip() {
    // i is shared by all instances and outlives the scene, so its parity carries over: the first
    // start takes it from 0 to 1, and a skip at 1 does nothing.
    if (i % 2 != 0) return;
    Text* label = required(dailog, *this, "dailog");
    // The cast to int matters for an empty list: 0 - 1 gives -1, where an unsigned size would wrap
    // to a huge number.
    if (index < int(sentences1.size()) - 1) {
        ++index;
        // Cleared before typing starts, because leftover text would stay in front of the new line
        // and update would never see a match.
        if (label) label->text.clear();
        startCoroutine("Chating");
    } else if (label) {
        label->text.clear();
    }
    ++i;
}

void dailogs::offPanal() {
    setActiveRef(skipbtn, false, *this, "skipbtn");
    setActiveRef(otherCamera, false, *this, "otherCamera");
    setActiveRef(TimerBar, true, *this, "TimerBar");
    setActiveRef(UI, true, *this, "UI");
    TIMER::ispause = true;
    setActiveRef(chatting, false, *this, "chatting");
    logInfo("planecrash");
    if (SceneObject* cutscene = levelCutscene()) cutscene->setActive(false);

    Vok52MyGameManager* level = required(Vok52MyGameManager::ins, *this, "Vok52MyGameManager.ins");
    // The dialogue is already closed by now; without a level manager just the level's objects are
    // left as they were.
    if (!level) return;
    int k = levelIn(level->currentLevel, level->levelobjects.size(), "Vok52MyGameManager.ins.levelobjects",
                    "Vok52MyGameManager.ins.currentLevel");
    if (k >= 0) setActiveAt(level->levelobjects, k, true, *this, "Vok52MyGameManager.ins.levelobjects");
}

Routine dailogs::Chating() {
    Text* label = required(dailog, *this, "dailog");
    if (!label) return {};
    if (index < 0 || size_t(index) >= sentences1.size()) {
        logError("{}: sentences1[{}] is past the list ({} elements)", describe(*this), index,
                 sentences1.size());
        return {};
    }
    // The typewriter takes the line by value, so a later change of index does not alter what a
    // running routine types.
    return Typewriter::type(label, sentences1[size_t(index)], TypingSpeed);
}

int dailogs::levelIn(int level, size_t size, std::string_view field, std::string_view source) {
    if (level >= 0 && size_t(level) < size) return level;
    // insert reports true only the first time a list's name is added, which limits the warning to
    // one per list.
    if (warned_.insert(std::string(field)).second)
        return clampStoredIndex(level, int(size), *this, field, source);
    // Later calls clamp silently: with 5 entries, level 7 gives 4 and -2 gives 0. The empty case
    // comes first because clamp needs an upper bound no lower than 0.
    return size == 0 ? -1 : std::clamp(level, 0, int(size) - 1);
}

// The cutscene follows the flow manager's level, whereas the line follows the stored "Clevels"
// value and the level's objects follow the level manager.
SceneObject* dailogs::levelCutscene() {
    Vok52GAME_MANAGER* flow = required(Vok52GAME_MANAGER::instance, *this, "Vok52GAME_MANAGER.instance");
    if (!flow) return nullptr;
    int k =
        levelIn(flow->currentLevel, Cutscnes.size(), "Cutscnes", "Vok52GAME_MANAGER.instance.currentLevel");
    return k < 0 ? nullptr : elementAt(Cutscnes, k, *this, "Cutscnes");
}

}  // namespace nr

using nr::dailogs;

NR_REGISTER(dailogs, c) {
    c.shared("instance", &dailogs::instance);
    c.field("dailog", &dailogs::dailog);
    c.field("sentences1", &dailogs::sentences1);
    c.field("index", &dailogs::index);
    c.field("TypingSpeed", &dailogs::TypingSpeed);
    c.field("next", &dailogs::next);
    c.field("chatting", &dailogs::chatting);
    c.field("UI", &dailogs::UI);
    c.shared("i", &dailogs::i);
    c.field("Cutscnes", &dailogs::Cutscnes);
    c.field("Levelno", &dailogs::Levelno);
    c.field("TimerBar", &dailogs::TimerBar);
    c.field("otherCamera", &dailogs::otherCamera);
    c.field("skipbtn", &dailogs::skipbtn);
    c.op("OnPanelOn", &dailogs::OnPanelOn);
    c.op("StartConversation", &dailogs::StartConversation);
    c.op("skip", &dailogs::skip);
    c.op("offPanal", &dailogs::offPanal);
    // StartConversation and skip start this routine by name, so the string must match theirs.
    c.op("Chating", &dailogs::Chating);
    // After the level manager, flow manager, patient handler and clock (negative orders): it reads the
    // flow manager's level, and holding the clock only sticks once the clock's own first frame has run.
    c.order(0);
}

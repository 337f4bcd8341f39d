/*
 * Keeps the mission's checklist in step with the objective markers. awake saves the captions,
 * start fits the rows to the steps the level has, and update tracks progress and has show redraw
 * when it changes. The labels are overwritten with numbers and ticks, so captions_ stays the
 * source of their wording.
 */
#include "mission/ObjectiveList.h"

#include "core/SceneRefs.h"
#include "mission/TIMER.h"
#include "mission/Vok52GAME_MANAGER.h"
#include "mission/Vok52MyGameManager.h"
#include "platform/kits/MiniMapMarker.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

#include <algorithm>

namespace nr {

namespace {
// Takes the place of reached_ once the mission is won; a value far above ordinary steps differs
// from what was shown, which forces the redraw.
constexpr int kAllDone = 1 << 30;
}  // namespace

void ObjectiveList::awake() {
    captions_.clear();
    // A missing label still gets an empty caption, so that captions_ and rows share their indexes.
    for (Text* t : rows) captions_.push_back(t && !t->destroyed() ? t->text : std::string());
    if (lastStep.size() != rows.size())
        logError("{}: lastStep has {} elements for {} rows; rows without one are never ticked",
                 describe(*this), lastStep.size(), rows.size());
}

void ObjectiveList::start() {
    // The level is set up by now: drop the rows for steps it does not have (a call point, say).
    const Vok52MyGameManager* m = Vok52MyGameManager::ins;
    SceneObject* level = m ? m->currentLevelObject() : nullptr;
    std::vector<int> steps;
    // Inactive children are searched too, because a step's zone may not be switched on yet.
    if (level)
        for (const MiniMapMarker* marker : level->getComponentsInChildren<MiniMapMarker>(true))
            steps.push_back(marker->objective);
    int hidden = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        Text* t = rows[i];
        if (!t || t->destroyed()) continue;
        UIRect* rect = t->object()->getComponent<UIRect>();
        // Moves up by the rows hidden so far: two hidden rows of height 40 raise this one by 80.
        if (rect && hidden > 0) rect->anchoredPosition.y += rowHeight * float(hidden);
        int need = i < needsStep.size() ? needsStep[i] : -1;
        if (need >= 0 && std::find(steps.begin(), steps.end(), need) == steps.end()) {
            if (i < otherwise.size() && !otherwise[i].empty()) {
                captions_[i] = otherwise[i];
            } else {
                // An inactive row is also skipped by show, so the numbering closes over the gap.
                t->object()->setActive(false);
                ++hidden;
            }
        }
    }
    if (UIRect* card = object()->getComponent<UIRect>()) card->sizeDelta.y -= rowHeight * float(hidden);
    // Numbered as shown.
    shownReached_ = -2;
}

void ObjectiveList::update() {
    // Before the clock first runs (the cutscene), zones are still being switched on: what shows then is
    // not yet the way.
    if (TIMER::ispause) {
        // The maximum keeps progress from going back when an earlier marker shows again.
        if (MiniMapMarker* m = MiniMapMarker::currentObjective(*object()->scene(), object()->position()))
            reached_ = std::max(reached_, m->objective);
    }
    const Vok52GAME_MANAGER* flow = Vok52GAME_MANAGER::instance;
    bool allDone = flow && alive(flow->GameWin) && flow->GameWin->activeInHierarchy();
    int now = allDone ? kAllDone : reached_;
    if (now != shownReached_) show(allDone);
    shownReached_ = now;
}

void ObjectiveList::show(bool allDone) {
    int number = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        Text* t = rows[i];
        if (!t || t->destroyed() || !t->object()->activeSelf()) continue;
        ++number;
        // A row whose last step is 2 is still open at step 2 and ticked at step 3.
        bool done = allDone || (i < lastStep.size() && reached_ > lastStep[i]);
        t->text = (done ? "\u2713  " : std::to_string(number) + "  ") + captions_[i];
        t->color = done ? doneColor : todoColor;
    }
}

}  // namespace nr

using nr::ObjectiveList;

NR_REGISTER(ObjectiveList, c) {
    c.field("rows", &ObjectiveList::rows);
    c.field("lastStep", &ObjectiveList::lastStep);
    c.field("needsStep", &ObjectiveList::needsStep);
    c.field("otherwise", &ObjectiveList::otherwise);
    c.field("rowHeight", &ObjectiveList::rowHeight);
    c.field("todoColor", &ObjectiveList::todoColor);
    c.field("doneColor", &ObjectiveList::doneColor);
}

#pragma once
// The objective card's list: one row per part of the mission the level has, each ticked off once the way
// has moved on past it. The way is what the player sees: of the objective markers showing, the lowest step
// (the zone that comes next); every row is done once the mission is won.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nr {

class Text;

class ObjectiveList : public Behaviour {
  public:
    /// The rows, in order; each label's text as the scene sets it is the row's caption.
    std::vector<Text*> rows;
    /// For each row, the last objective step it covers: done once the way shows a later step.
    std::vector<int> lastStep;
    /// For each row, a step the level must have for the row to show as written (-1: always shown).
    /// Without it the row shows its `otherwise` text when it has one, else it hides: the rows below a
    /// hidden one move up and the card shrinks by `rowHeight`.
    std::vector<int> needsStep;
    /// For each row, what it says in a level without its `needsStep` ("": the row hides there).
    std::vector<std::string> otherwise;
    float rowHeight = 40;
    Color todoColor = Color::white();
    Color doneColor = {0.42f, 1, 0.6f, 1};

    void awake() override;
    void start() override;
    void update() override;

    /// The furthest objective step the way has shown since the clock first ran; -1 before.
    int reached() const { return reached_; }

  private:
    void show(bool allDone);

    std::vector<std::string> captions_;
    int reached_ = -1;
    int shownReached_ = -2;  // what the rows show now: redrawn only when it changes
};

}  // namespace nr

/*
 * Lays out the touch controls from a snapshot of their designed values, scaled and optionally
 * mirrored. `eachBlock` chooses the children to treat, and both the snapshot and each later layout
 * walk them through it, so the nth widget found matches the nth stored value. `start` applies the
 * options once, and `lateUpdate` applies them again whenever the input's revision number changes.
 * Mirrored rows are put back in reading order as a last step on the rectangles.
 */
#include "frontend/TouchLayout.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {

bool holdsControls(const SceneObject* block) {
    return block->getComponentInChildren<Joystick>(true) || block->getComponentInChildren<HoldButton>(true);
}

}  // namespace

// Visits a child once even if it meets several of the conditions, so no widget is listed twice.
// The order is that of the children.
template <class F>
void TouchLayout::eachBlock(F f) const {
    if (!object()) return;
    for (SceneObject* block : object()->children())
        if (allChildren || holdsControls(block) ||
            std::find(blocks.begin(), blocks.end(), block) != blocks.end())
            f(*block);
}

// Flattens the widgets of all blocks into three lists. Their order is the only link back to the
// widgets, so this walk and the one in `applyTo` must stay alike.
TouchLayout::Design TouchLayout::read() const {
    Design d;
    eachBlock([&](SceneObject& block) {
        for (const UIRect* r : block.getComponentsInChildren<UIRect>(true))
            d.rects.push_back({r->anchorMin, r->anchorMax, r->pivot, r->sizeDelta, r->anchoredPosition});
        for (const Text* t : block.getComponentsInChildren<Text>(true)) d.fontSizes.push_back(t->fontSize);
        for (const Joystick* j : block.getComponentsInChildren<Joystick>(true)) d.radii.push_back(j->radius);
    });
    return d;
}

void TouchLayout::start() {
    Apply();
}

void TouchLayout::lateUpdate() {
    if (engine().input().controlOptionsRevision() != revision_) Apply();
}

void TouchLayout::Apply() {
    const Input& in = engine().input();
    // Noted before the layout is tried, so a layout that is refused logs its error once per
    // revision and not on every frame.
    revision_ = in.controlOptionsRevision();
    applyTo(in.controlOptions().touchScale, in.controlOptions().touchLeftHanded);
}

void TouchLayout::applyTo(float scale, bool mirrored) {
    // The snapshot has to be taken before anything below writes to the widgets; otherwise scaled
    // values would be stored as the design.
    if (!read_) {
        design_ = read();
        read_ = true;
    }
    std::vector<UIRect*> rects;
    std::vector<Text*> texts;
    std::vector<Joystick*> sticks;
    eachBlock([&](SceneObject& block) {
        for (UIRect* r : block.getComponentsInChildren<UIRect>(true)) rects.push_back(r);
        for (Text* t : block.getComponentsInChildren<Text>(true)) texts.push_back(t);
        for (Joystick* j : block.getComponentsInChildren<Joystick>(true)) sticks.push_back(j);
    });
    // The lists are paired by index, so a different count would give widgets the wrong values or
    // read past the end. Nothing has been written yet at this point.
    if (rects.size() != design_.rects.size() || texts.size() != design_.fontSizes.size() ||
        sticks.size() != design_.radii.size()) {
        logError("TouchLayout on '{}': the controls changed after they were laid out; left as they are",
                 object()->path());
        return;
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        const RectDesign& d = design_.rects[i];
        UIRect& r = *rects[i];
        r.anchorMin = d.anchorMin;
        r.anchorMax = d.anchorMax;
        r.pivot = d.pivot;
        r.sizeDelta = d.sizeDelta * scale;
        r.anchoredPosition = d.anchoredPosition * scale;
        if (mirrored) {
            // Reflects the rectangle within its parent: anchors 0.1 to 0.3 become 0.7 to 0.9, and
            // a pivot of 0 becomes 1. The minimum comes from the old maximum, so both are read
            // from the design, not from the rectangle being overwritten.
            r.anchorMin.x = 1 - d.anchorMax.x;
            r.anchorMax.x = 1 - d.anchorMin.x;
            r.pivot.x = 1 - d.pivot.x;
            r.anchoredPosition.x = -r.anchoredPosition.x;
        }
    }
    // Must follow the loop, because it trades places that are already mirrored.
    if (mirrored) keepRowsInOrder(rects);
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i]->fontSize = int(std::lround(design_.fontSizes[i] * scale));
    for (size_t i = 0; i < sticks.size(); ++i) sticks[i]->radius = design_.radii[i] * scale;
}

// Mirrored, the buttons of a row trade places among their siblings, so that the row reads as designed.
void TouchLayout::keepRowsInOrder(const std::vector<UIRect*>& rects) const {
    std::vector<std::vector<UIRect*>> rows;  // the listed buttons' own rects, by parent, in walk order
    for (UIRect* r : rects) {
        if (std::find(inOrder.begin(), inOrder.end(), r->object()) == inOrder.end()) continue;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
            return row[0]->object()->parent() == r->object()->parent();
        });
        if (row == rows.end())
            rows.push_back({r});
        else
            row->push_back(r);
    }
    for (const auto& row : rows) {
        struct Place {
            Vec2 anchorMin, anchorMax, pivot, anchoredPosition;
        };
        // Copied before any write, since the second half of the row would otherwise pick up places
        // already changed.
        std::vector<Place> places;
        for (const UIRect* r : row)
            places.push_back({r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition});
        for (size_t i = 0; i < row.size(); ++i) {
            const Place& p = places[row.size() - 1 - i];
            row[i]->anchorMin = p.anchorMin;
            row[i]->anchorMax = p.anchorMax;
            row[i]->pivot = p.pivot;
            row[i]->anchoredPosition = p.anchoredPosition;
        }
    }
}

}  // namespace nr

using nr::TouchLayout;

NR_REGISTER(TouchLayout, c) {
    c.field("allChildren", &TouchLayout::allChildren);
    c.field("blocks", &TouchLayout::blocks);
    c.field("inOrder", &TouchLayout::inOrder);
    c.op("Apply", &TouchLayout::Apply);
}

#pragma once
// Which widget is under a screen point, answered in one place for everything that asks: Input for the
// mouse and every finger, the focus navigator for whether a tap could reach a button, and the renderer,
// which draws the canvases in the order a press tries them the other way round, so that what shows on
// top is what a press reaches.
//
// Canvases draw by sorting order, lower first, and in the order they were found where the orders are
// equal (the active scene's canvases, then the persistent scene's). Inside a canvas a later child draws
// over an earlier one and over its parent. A press stops at the topmost widget, active in the
// hierarchy on a running canvas, that takes presses (a running button, toggle or stick; one that cannot
// be pressed still stops it) or blocks them (a running image). It then goes to the nearest object, that
// widget or an ancestor, with running pointer handlers (a touch on a knob reaches its stick).
//
// A hit test is a snapshot: lay it out, ask it as often as needed, and lay it out again once what is on
// screen may have changed. The objects it holds are valid only as long as the frame they were found in.

#include "platform/math/Math.h"
#include "platform/ui/GuiRect.h"

#include <utility>
#include <vector>

namespace nr {

class Canvas;
class PointerHandler;
class Scene;
class SceneObject;

/// Puts canvases in drawing order, bottom first, keeping the given order among equal sorting orders.
void sortForDrawing(std::vector<const Canvas*>& canvases);
void sortForDrawing(std::vector<Canvas*>& canvases);

class CanvasHitTest {
  public:
    /// Finds the canvases of both scenes (running or not) and lays out the widgets of the running ones
    /// on a screen of this size, in pixels.
    void layOut(const Scene& active, const Scene& persistent, Vec2 screenSize);
    /// The topmost widget at a screen point, or nullptr when the point is over the world.
    SceneObject* widgetAt(Vec2 point) const;
    /// Every canvas found by the last layOut, running or not, topmost first.
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    /// The object a press on `hit` goes to: the nearest, `hit` itself or an ancestor, with a running
    /// pointer handler; nullptr when there is none.
    static SceneObject* pressTaker(SceneObject* hit);
    /// The running pointer handlers of pressTaker(hit), in component order.
    static std::vector<PointerHandler*> handlersOf(SceneObject* hit);

  private:
    // One running canvas: its scale and the widgets that take or block a press, in drawing order, with
    // their rectangles in canvas units.
    struct Layer {
        float scale = 1;
        std::vector<std::pair<SceneObject*, GuiRect>> widgets;
    };
    std::vector<Canvas*> canvases_;  // topmost first
    std::vector<Layer> layers_;      // topmost first
};

}  // namespace nr

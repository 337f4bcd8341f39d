#pragma once
// What a widget hears from the pointer (mouse or touch, or a scenario's drag). Input finds these on
// the object a contact went down on, or on its nearest ancestor that has one (CanvasHitTest), and keeps
// sending to them until that contact comes up. A component that is one calls Input::forgetHandler(this) when
// it stops running (onDisable), so the pointer never reaches it after that.

#include "platform/math/Math.h"

namespace nr {

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    /// The pointer went down on this widget.
    virtual void onPointerDown() {}
    /// The pointer moved while held; `delta` in screen pixels, y down.
    virtual void onPointerDrag(Vec2 /*delta*/) {}
    /// The pointer came up; `inside` when it is still over the object it went down on.
    virtual void onPointerUp(bool /*inside*/) {}
};

}  // namespace nr

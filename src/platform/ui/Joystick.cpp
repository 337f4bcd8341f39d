/*
 * Turns a drag into axis values. The pointer events update held_ and offset_ and then call feed(),
 * which rewrites this stick's Input source from value() and moves the knob. The source is added on
 * the first feed and removed in onDestroy.
 */
#include "platform/ui/Joystick.h"

#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

#include <cmath>

namespace nr {

Vec2 Joystick::value() const {
    if (radius <= 0) return {};
    Vec2 v = offset_ * (1.0f / radius);
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    // The dead zone cuts off without rescaling the rest: with radius 100 and dead zone 0.1, an
    // offset of 5 reads as 0, but one of 50 reads as 0.5.
    if (len < deadZone) return {};
    return v;
}

void Joystick::onPointerDown() {
    held_ = true;
    offset_ = {};
    feed();
}

void Joystick::onPointerDrag(Vec2 delta) {
    if (!held_) return;
    const Canvas* canvas = object()->getComponentInParent<Canvas>();
    float s = canvas ? canvas->scaleFactor(Engine::current().input().screenSize()) : 1.0f;
    // Pixels become canvas units and y turns upwards: at scale 2, a drag of (10, 20) adds (5,
    // -10).
    offset_ = offset_ + Vec2{delta.x, -delta.y} * (1.0f / s);
    float len = std::sqrt(offset_.x * offset_.x + offset_.y * offset_.y);
    // The limited offset is what is stored, so overshoot is forgotten: with radius 100, a pull to
    // 150 and then 10 back reads 90.
    if (radius > 0 && len > radius) offset_ = offset_ * (radius / len);
    feed();
}

void Joystick::onPointerUp(bool) {
    held_ = false;
    offset_ = {};
    feed();
}

void Joystick::feed() {
    Input& in = Engine::current().input();
    if (source_ < 0) source_ = in.addSource("joystick " + object()->path());
    // Axis names may have changed since the last feed: start from nothing.
    in.clearSource(source_);
    if (held_) {
        Vec2 v = value();
        // The steering stick answers as the gamepad's does, on the player's sensitivity curve.
        if (horizontalAxis == kSteeringAxis) v.x = Input::steered(v.x, in.controlOptions().steerSensitivity);
        in.setAxisSource(source_, horizontalAxis, v.x);
        in.setAxisSource(source_, verticalAxis, v.y);
    }
    if (handle && !handle->destroyed())
        if (auto* r = handle->getComponent<UIRect>()) r->anchoredPosition = offset_;
}

void Joystick::onDisable() {
    if (!Engine::exists()) return;
    Engine::current().input().forgetHandler(this);
    // Without this release, a stick disabled in mid-drag would leave its last values in the
    // source.
    if (held_) onPointerUp(false);
}

void Joystick::onDestroy() {
    if (!Engine::exists() || source_ < 0) return;
    Engine::current().input().removeSource(source_);
    source_ = -1;
}

}  // namespace nr

using nr::Joystick;
NR_REGISTER(Joystick, c) {
    c.field("horizontalAxis", &Joystick::horizontalAxis);
    c.field("verticalAxis", &Joystick::verticalAxis);
    c.field("radius", &Joystick::radius);
    c.field("deadZone", &Joystick::deadZone);
    c.field("handle", &Joystick::handle);
}

/*
 * Collects pad events between frames and turns them, once per feed, into axis values and held keys
 * of one input source. The axis and button calls only record state and edges. Feed first lets the
 * navigator take presses, then merges all pads, leaving out taken buttons, and replaces what the
 * source held before. A taken mark lasts until its button is let go, across as many feeds as that
 * needs.
 */
#include "platform/window/GamepadInput.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace nr {

const std::vector<GamepadInput::ButtonBinding>& GamepadInput::buttonBindings() {
    static const std::vector<ButtonBinding> table = {
        {PadButton::A, "Fire1", {}},       {PadButton::RightShoulder, "Fire1", {}},
        {PadButton::B, "Fire2", {}},       {PadButton::LeftShoulder, "Fire2", {}},
        {PadButton::X, "Handbrake", {}},   {PadButton::Y, {}, "C"},
        {PadButton::LeftStick, "Run", {}}, {PadButton::Start, {}, "Escape"},
        {PadButton::Back, {}, "Escape"},
    };
    return table;
}

// Rescales what lies beyond the dead zone to start from 0, so there is no jump at its edge: raw
// 0.6 with zone 0.2 gives 0.5. The cap of 0.9 keeps the divisor above zero, and the negated test
// turns NaN into 0.
float GamepadInput::shaped(float raw, float deadZone) {
    float m = std::fabs(raw);
    deadZone = std::clamp(deadZone, 0.0f, 0.9f);
    if (!(m > deadZone)) return 0;
    return std::copysign(std::min(1.0f, (m - deadZone) / (1 - deadZone)), raw);
}

// The navigator may be null: feed then skips navigate, and the helpers that use the pointer are
// reached only through it.
GamepadInput::GamepadInput(Input& input, UiNavigator* navigator)
    : input_(input), source_(input.addSource("gamepad")), navigator_(navigator) {}

GamepadInput::~GamepadInput() {
    input_.removeSource(source_);
}

GamepadInput::Pad& GamepadInput::pad(int id) {
    for (Pad& p : pads_)
        if (p.id == id) return p;
    Pad p;
    p.id = id;
    pads_.push_back(p);
    return pads_.back();
}

void GamepadInput::axis(int id, PadAxis a, float value) {
    if (a >= PadAxis::Count || !std::isfinite(value)) return;
    pad(id).axes[size_t(a)] = std::clamp(value, -1.0f, 1.0f);
}

// Edges are latched next to the state, so a tap that begins and ends between two feeds is still
// seen by buttonEvents.
void GamepadInput::button(int id, PadButton b, bool down) {
    if (b >= PadButton::Count) return;
    Pad& p = pad(id);
    p.buttons[size_t(b)] = down;
    (down ? p.wentDown : p.wentUp)[size_t(b)] = true;
}

void GamepadInput::removePad(int id) {
    std::erase_if(pads_, [&](const Pad& p) {
        if (p.id != id) return false;
        // The removed pad can no longer send its release, so the next navigate cancels the held
        // button without a click.
        if (p.taken[size_t(PadButton::A)]) letGo_ = true;
        return true;
    });
}

void GamepadInput::releaseAll() {
    for (const Pad& p : pads_)
        if (p.taken[size_t(PadButton::A)]) letGo_ = true;
    pads_.clear();
    heldDir_ = -1;
    blocked_ = false;
    input_.clearSource(source_);
}

// --- the on-screen buttons ------------------------------------------------------------------------------

namespace {

using Dir = UiNavigator::Direction;

bool dpadDirection(PadButton b, Dir& d) {
    if (b < PadButton::DpadUp || b > PadButton::DpadRight) return false;
    d = Dir(int(b) - int(PadButton::DpadUp));  // both go up, down, left, right
    return true;
}

}  // namespace

// Returns true only when a d-pad press moved the focus. A release of A follows the taken mark
// rather than live, so a press begun in a menu is finished even if navigation has since stopped.
bool GamepadInput::buttonEvent(Pad& p, PadButton b, bool down, bool live) {
    bool& taken = p.taken[size_t(b)];
    if (!down) {
        if (b == PadButton::A && taken) navigator_->release();
        if (b == PadButton::B) p.escapeB = false;
        taken = false;
        return false;
    }
    Dir d;
    if (dpadDirection(b, d)) {
        taken = live;
        return live && navigator_->move(d);
    }
    switch (b) {
        case PadButton::A:
            taken = live;
            if (live) navigator_->press();
            break;
        case PadButton::B:
            taken = live;
            // With nothing to back out of, B stands in for Escape, which feed reports while this
            // flag is set.
            if (live && !navigator_->back()) p.escapeB = true;
            break;
        case PadButton::Start:
        case PadButton::Back:
            // Asked even while driving, where it can tap a pause button; a refusal leaves the
            // button untaken, and its binding then feeds Escape.
            taken = navigator_->menu();
            break;
        default:
            break;
    }
    return false;
}

bool GamepadInput::buttonEvents(Pad& p, PadButton b, bool live) {
    // Rebuilt in order from the state at the last feed: let go and pressed again, or pressed and let go.
    const size_t i = size_t(b);
    // Fed down, then up and down again, gives release and press; fed up, then down and up, gives
    // press and release, so a quick tap of A still clicks.
    bool moved = false;
    if (p.fed[i] && p.wentUp[i]) moved |= buttonEvent(p, b, false, live);
    if (p.wentDown[i]) moved |= buttonEvent(p, b, true, live);
    if (p.wentDown[i] && !p.buttons[i]) moved |= buttonEvent(p, b, false, live);
    return moved;
}

bool GamepadInput::heldDirection(Dir& d) const {
    for (const Pad& p : pads_) {
        for (PadButton b :
             {PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft, PadButton::DpadRight})
            if (p.buttons[size_t(b)] && dpadDirection(b, d)) return true;
        float x = p.axes[size_t(PadAxis::LeftX)], y = p.axes[size_t(PadAxis::LeftY)];  // y down
        // For x 0.8 and y -0.5 this is 0.5, -0.5, -0.8, 0.8: a held up stays held while its 0.5
        // exceeds kFlickRelease, though right is now stronger.
        const float along[] = {-y, y, -x, x};  // how far towards up, down, left, right
        // A stick resting near the flick line does not flicker between held and let go.
        if (heldDir_ >= 0 && along[heldDir_] > kFlickRelease) {
            d = Dir(heldDir_);
            return true;
        }
        bool sideways = std::fabs(x) >= std::fabs(y);
        float v = sideways ? x : y;
        if (std::fabs(v) > kFlick) {
            d = sideways ? (v > 0 ? Dir::Right : Dir::Left) : (v > 0 ? Dir::Down : Dir::Up);
            return true;
        }
    }
    return false;
}

void GamepadInput::navigate(float dt, bool live) {
    // Runs before the events, so a new press in the same feed is not cancelled.
    if (letGo_) navigator_->cancel();
    letGo_ = false;
    bool moved = false;
    for (Pad& p : pads_)
        for (PadButton b : {PadButton::A, PadButton::B, PadButton::Start, PadButton::Back, PadButton::DpadUp,
                            PadButton::DpadDown, PadButton::DpadLeft, PadButton::DpadRight})
            moved |= buttonEvents(p, b, live);

    Dir d = Dir::Up;
    const int cur = heldDirection(d) ? int(d) : -1;
    if (!live || blocked_ || moved) {
        // A direction held from driving into a menu waits to be let go; a d-pad press has moved already.
        if (!live) blocked_ = cur >= 0;
        if (cur < 0) blocked_ = false;
        heldDir_ = cur;
        repeatIn_ = kRepeatDelay;
        return;
    }
    if (cur != heldDir_) {
        heldDir_ = cur;
        repeatIn_ = kRepeatDelay;
        if (cur >= 0) navigator_->move(d);
    } else if (cur >= 0 && (repeatIn_ -= dt) <= 0) {
        // Set afresh rather than added to, so a long frame gives one repeat, not a burst.
        repeatIn_ = kRepeatPeriod;
        navigator_->move(d);
    }
}

void GamepadInput::feed(float dt) {
    const bool live = navigator_ && navigator_->live();
    if (navigator_) navigate(dt, live);
    std::map<std::string_view, float> axes;
    std::set<std::string_view> keys;
    auto offer = [&](std::string_view name, float v) {
        // The strongest value of any pad or control wins and keeps its sign: -0.8 beats 0.5.
        float& cur = axes[name];
        if (std::fabs(v) > std::fabs(cur)) cur = v;
    };
    const ControlOptions& options = input_.controlOptions();
    const float dead = options.stickDeadZone;
    for (const Pad& p : pads_) {
        auto a = [&](PadAxis x) { return p.axes[size_t(x)]; };
        // What the navigator took feeds nothing until let go, so a press that closes a panel does not
        // go on to fire or steer.
        auto b = [&](PadButton x) { return p.buttons[size_t(x)] && !p.taken[size_t(x)]; };
        float dx = float(b(PadButton::DpadRight)) - float(b(PadButton::DpadLeft));
        float dy = float(b(PadButton::DpadUp)) - float(b(PadButton::DpadDown));
        if (!live) {
            offer("Horizontal", steered(shaped(a(PadAxis::LeftX), dead), options.steerSensitivity));
            offer("Horizontal", dx);
            offer("Vertical", -shaped(a(PadAxis::LeftY), dead));  // pushed away reads as up
            offer("Vertical", dy);
        }
        offer("Mouse X", shaped(a(PadAxis::RightX), dead) * kLookPerSecond * dt);
        offer("Mouse Y", -shaped(a(PadAxis::RightY), dead) * kLookPerSecond * dt);
        float gas = shaped(a(PadAxis::RightTrigger)), brake = shaped(a(PadAxis::LeftTrigger));
        offer("Forward", gas);
        offer("Gas", gas);
        offer("Brake", brake);
        for (const ButtonBinding& bb : buttonBindings()) {
            // While live, A and B are kept out even when not taken, such as one held since
            // driving.
            if (!b(bb.button) || (live && (bb.button == PadButton::A || bb.button == PadButton::B))) continue;
            if (!bb.axis.empty()) offer(bb.axis, 1);
            if (!bb.key.empty()) keys.insert(bb.key);
        }
        if (p.escapeB) keys.insert("Escape");
    }
    for (Pad& p : pads_) {
        p.fed = p.buttons;
        p.wentDown = {};
        p.wentUp = {};
    }
    // Cleared first so that controls let go since the last feed do not linger; zero axes are then
    // simply not written.
    input_.clearSource(source_);
    for (auto& [name, v] : axes)
        if (v != 0) input_.setAxisSource(source_, name, v);
    for (std::string_view k : keys) input_.setKeySource(source_, k, true);
}

}  // namespace nr

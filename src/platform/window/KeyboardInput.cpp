/*
 * Turns key events into held names, axis values and navigator calls. key() records a change in
 * held_ at once and recomputes the axes, while keys that can navigate also queue in pending_ until
 * navigate() runs. navigate() first settles whether navigation is live, then replays the queue in
 * order, so presses made between two calls are judged by that one answer.
 */
#include "platform/window/KeyboardInput.h"

#include <algorithm>
#include <map>

namespace nr {

const std::vector<KeyboardInput::Binding>& KeyboardInput::bindings() {
    // The views point at string literals, so they stay valid for the whole run, also as map keys
    // in feedAxes().
    static const std::vector<Binding> table = {
        {"W", "Vertical", 1},          {"Up", "Vertical", 1},        {"S", "Vertical", -1},
        {"Down", "Vertical", -1},      {"D", "Horizontal", 1},       {"Right", "Horizontal", 1},
        {"A", "Horizontal", -1},       {"Left", "Horizontal", -1},   {"Space", "Brake", 1},
        {"Left Shift", "Run", 1},      {"Left Shift", "Forward", 1}, {"Right Shift", "Run", 1},
        {"Right Shift", "Forward", 1}, {"Left Ctrl", "Fire1", 1},    {"Left Alt", "Fire2", 1},
    };
    return table;
}

namespace {

bool navigationKey(std::string_view k) {
    for (std::string_view n :
         {"Up", "Down", "Left", "Right", "Tab", "Return", "Keypad Enter", "Space", "Escape"})
        if (k == n) return true;
    return false;
}

bool confirmKey(std::string_view k) {
    return k == "Return" || k == "Keypad Enter" || k == "Space";
}

// The arrows and Space, which steer and brake in play and navigate in menus.
bool takenWhileNavigating(std::string_view k) {
    return k == "Up" || k == "Down" || k == "Left" || k == "Right" || k == "Space";
}

}  // namespace

KeyboardInput::KeyboardInput(Input& input, UiNavigator* navigator)
    : input_(input), source_(input.addSource("keyboard")), navigator_(navigator) {
    // Steering keys turn the wheels in over a moment, as a stick would: a tap steers a little.
    input_.setAxisRamp(source_, "Horizontal", kSteerRampSeconds);
}

KeyboardInput::~KeyboardInput() {
    input_.removeSource(source_);
}

void KeyboardInput::key(std::string_view name, bool down) {
    if (name.empty()) return;
    auto it = held_.find(name);
    // A repeated down, or an up for a key not held, stops here: one press queues once, and an up
    // arriving after releaseAll() is dropped.
    if (down == (it != held_.end())) return;
    if (down)
        held_.emplace(name);
    else
        held_.erase(it);
    if (navigator_ && navigationKey(name)) pending_.emplace_back(name, down);
    // Escape waits for navigate(): it may be taken to close a panel instead.
    if (!navigator_ || name != "Escape") input_.setKeySource(source_, name, down);
    feedAxes();
}

void KeyboardInput::releaseAll() {
    // Must run before held_ is emptied. The queue is dropped as well, so letGo_ has the next
    // navigate() call cancel() in place of the release.
    for (const std::string& k : held_)
        if (confirmKey(k)) letGo_ = true;
    held_.clear();
    pending_.clear();
    escapeTaken_ = false;
    input_.clearSource(source_);
}

void KeyboardInput::navigate() {
    if (!navigator_) return;
    if (letGo_) navigator_->cancel();
    letGo_ = false;
    const bool live = navigator_->live();
    // Arrows and Space held across the change lose or regain their share of the axes now, without
    // waiting for another key event.
    if (live != navigating_) {
        navigating_ = live;
        feedAxes();
    }
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [name, down] : pending) navigateKey(name, down, live);
}

void KeyboardInput::navigateKey(std::string_view name, bool down, bool live) {
    using Dir = UiNavigator::Direction;
    if (name == "Escape") {
        // A press that menu() accepts is hidden from Input, and so is its up. A declined press
        // goes on as a plain key, and its up follows.
        if (down && navigator_->menu()) {
            escapeTaken_ = true;
        } else if (down || !escapeTaken_) {
            input_.setKeySource(source_, name, down);
        } else {
            escapeTaken_ = false;
        }
        return;
    }
    if (confirmKey(name)) {
        // The release passes even when navigation is no longer live, since the press may have come
        // while it was.
        if (!down)
            navigator_->release();
        else if (live)
            navigator_->press();
        return;
    }
    if (!down || !live) return;
    if (name == "Tab") {
        bool shift = held_.count("Left Shift") || held_.count("Right Shift");
        navigator_->step(shift ? -1 : 1);
        return;
    }
    navigator_->move(name == "Up"     ? Dir::Up
                     : name == "Down" ? Dir::Down
                     : name == "Left" ? Dir::Left
                                      : Dir::Right);
}

void KeyboardInput::feedAxes() {
    // Opposite keys cancel (A and D together steer straight), and the sum is kept within -1..1.
    std::map<std::string_view, float> sums;
    for (const Binding& b : bindings()) {
        // Creates the entry even when no key of the axis is held, so the loop below sees 0 and
        // clears it.
        float& sum = sums[b.axis];
        if (held_.count(b.key) && !(navigating_ && takenWhileNavigating(b.key))) sum += b.value;
    }
    for (auto& [axis, sum] : sums) {
        // W and Up together sum to 2 and feed 1.
        float v = std::clamp(sum, -1.0f, 1.0f);
        if (v != 0)
            input_.setAxisSource(source_, axis, v);
        else
            input_.clearAxisSource(source_, axis);
    }
}

}  // namespace nr

#include "platform/window/KeyboardInput.h"

#include <algorithm>
#include <map>

namespace nr {

const std::vector<KeyboardInput::Binding>& KeyboardInput::bindings() {
    static const std::vector<Binding> table = {
        {"W", "Vertical", 1},          {"Up", "Vertical", 1},        {"S", "Vertical", -1},
        {"Down", "Vertical", -1},      {"D", "Horizontal", 1},       {"Right", "Horizontal", 1},
        {"A", "Horizontal", -1},       {"Left", "Horizontal", -1},   {"Space", "Brake", 1},
        {"Left Shift", "Run", 1},      {"Left Shift", "Forward", 1}, {"Right Shift", "Run", 1},
        {"Right Shift", "Forward", 1}, {"Left Ctrl", "Fire1", 1},    {"Left Alt", "Fire2", 1},
    };
    return table;
}

KeyboardInput::KeyboardInput(Input& input) : input_(input), source_(input.addSource("keyboard")) {}

KeyboardInput::~KeyboardInput() {
    input_.removeSource(source_);
}

void KeyboardInput::key(std::string_view name, bool down) {
    if (name.empty()) return;
    auto it = held_.find(name);
    if (down == (it != held_.end())) return;
    if (down)
        held_.emplace(name);
    else
        held_.erase(it);
    input_.setKeySource(source_, name, down);
    feedAxes();
}

void KeyboardInput::releaseAll() {
    held_.clear();
    input_.clearSource(source_);
}

void KeyboardInput::feedAxes() {
    // Opposite keys cancel (A and D together steer straight), and the sum is kept within -1..1.
    std::map<std::string_view, float> sums;
    for (const Binding& b : bindings()) {
        float& sum = sums[b.axis];
        if (held_.count(b.key)) sum += b.value;
    }
    for (auto& [axis, sum] : sums) {
        float v = std::clamp(sum, -1.0f, 1.0f);
        if (v != 0)
            input_.setAxisSource(source_, axis, v);
        else
            input_.clearAxisSource(source_, axis);
    }
}

}  // namespace nr

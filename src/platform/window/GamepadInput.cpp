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

float GamepadInput::shaped(float raw) {
    float m = std::fabs(raw);
    if (!(m > kDeadZone)) return 0;
    return std::copysign(std::min(1.0f, (m - kDeadZone) / (1 - kDeadZone)), raw);
}

GamepadInput::GamepadInput(Input& input) : input_(input), source_(input.addSource("gamepad")) {}

GamepadInput::~GamepadInput() {
    input_.removeSource(source_);
}

GamepadInput::Pad& GamepadInput::pad(int id) {
    for (Pad& p : pads_)
        if (p.id == id) return p;
    pads_.push_back(Pad{id, {}, {}});
    return pads_.back();
}

void GamepadInput::axis(int id, PadAxis a, float value) {
    if (a >= PadAxis::Count || !std::isfinite(value)) return;
    pad(id).axes[size_t(a)] = std::clamp(value, -1.0f, 1.0f);
}

void GamepadInput::button(int id, PadButton b, bool down) {
    if (b >= PadButton::Count) return;
    pad(id).buttons[size_t(b)] = down;
}

void GamepadInput::removePad(int id) {
    std::erase_if(pads_, [id](const Pad& p) { return p.id == id; });
}

void GamepadInput::releaseAll() {
    pads_.clear();
    input_.clearSource(source_);
}

void GamepadInput::feed(float dt) {
    std::map<std::string_view, float> axes;
    std::set<std::string_view> keys;
    auto offer = [&](std::string_view name, float v) {
        float& cur = axes[name];
        if (std::fabs(v) > std::fabs(cur)) cur = v;
    };
    for (const Pad& p : pads_) {
        auto a = [&](PadAxis x) { return p.axes[size_t(x)]; };
        auto b = [&](PadButton x) { return p.buttons[size_t(x)]; };
        float dx = float(b(PadButton::DpadRight)) - float(b(PadButton::DpadLeft));
        float dy = float(b(PadButton::DpadUp)) - float(b(PadButton::DpadDown));
        offer("Horizontal", shaped(a(PadAxis::LeftX)));
        offer("Horizontal", dx);
        offer("Vertical", -shaped(a(PadAxis::LeftY)));  // pushed away reads as up
        offer("Vertical", dy);
        offer("Mouse X", shaped(a(PadAxis::RightX)) * kLookPerSecond * dt);
        offer("Mouse Y", -shaped(a(PadAxis::RightY)) * kLookPerSecond * dt);
        float gas = shaped(a(PadAxis::RightTrigger)), brake = shaped(a(PadAxis::LeftTrigger));
        offer("Forward", gas);
        offer("Gas", gas);
        offer("Brake", brake);
        for (const ButtonBinding& bb : buttonBindings()) {
            if (!b(bb.button)) continue;
            if (!bb.axis.empty()) offer(bb.axis, 1);
            if (!bb.key.empty()) keys.insert(bb.key);
        }
    }
    input_.clearSource(source_);
    for (auto& [name, v] : axes)
        if (v != 0) input_.setAxisSource(source_, name, v);
    for (std::string_view k : keys) input_.setKeySource(source_, k, true);
}

}  // namespace nr

/*
 * Turns a key name into a working line of the settings screen. The table `kLines` decides which
 * keys are accepted, how far one press moves them and how they read as text. A press goes through
 * `move`, which takes the current value, works out the next with `stepped`, hands it to
 * `playerSettings::change` and redraws. The two static functions touch no scene object, so they
 * work without a row.
 */
#include "frontend/SettingRow.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "frontend/PlayerSettings.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <array>

namespace nr {

namespace {

enum class Shown { Percent, Share, OnOff, Hand };

// Refers to the key rather than copying it, so the key must outlive the table.
struct Line {
    const keys::Key& key;
    int step;
    Shown shown;
};

// The screen's lines and how each shows and steps its value.
const std::array kLines{
    Line{keys::masterVolume, 10, Shown::Percent},  Line{keys::musicVolume, 10, Shown::Percent},
    Line{keys::effectsVolume, 10, Shown::Percent}, Line{keys::renderShare, 10, Shown::Share},
    Line{keys::fullscreen, 1, Shown::OnOff},       Line{keys::steerSensitivity, 10, Shown::Percent},
    Line{keys::deadZone, 5, Shown::Percent},       Line{keys::touchSize, 10, Shown::Percent},
    Line{keys::touchLeft, 1, Shown::Hand},
};

// Null means the key is not on this screen, and callers must test for it.
const Line* lineOf(std::string_view key) {
    for (const Line& l : kLines)
        if (l.key.name == key) return &l;
    return nullptr;
}

// Gives null both when no descendant has the name and when it lacks the component, which makes
// every part of the prefab optional. `root` itself must not be null.
template <class T>
T* below(const SceneObject* root, std::string_view name) {
    SceneObject* o = root->findDescendant(name);
    return o ? o->getComponent<T>() : nullptr;
}

}  // namespace

std::string SettingRow::shownValue(std::string_view key, int value) {
    const Line* l = lineOf(key);
    if (!l) return {};
    value = l->key.clamp(value);
    switch (l->shown) {
        case Shown::Percent:
            return std::to_string(value) + "%";
        case Shown::Share:
            return value == 0 ? "AUTO" : std::to_string(value) + "%";
        case Shown::OnOff:
            return value ? "ON" : "OFF";
        case Shown::Hand:
            return value ? "LEFT HAND" : "RIGHT HAND";
    }
    return {};
}

// Clamps first, so an out-of-range value is brought back before it is stepped. An unknown key
// returns the value unchanged.
int SettingRow::stepped(std::string_view key, int value, int direction) {
    const Line* l = lineOf(key);
    if (!l) return value;
    const keys::Key& k = l->key;
    value = k.clamp(value);
    if (k.isSwitch()) return 1 - value;
    // Automatic sits below the smallest share: down from there is automatic, up from it the smallest.
    if (k.orZero && value == 0) return direction > 0 ? k.min : 0;
    // Without this case the final clamp would hold the value at the minimum, and automatic could
    // not be reached by stepping down.
    if (k.orZero && direction < 0 && value <= k.min) return 0;
    // Off-grid values (set by hand) step to the grid first.
    int next =
        direction > 0 ? (value / l->step + 1) * l->step : ((value + l->step - 1) / l->step - 1) * l->step;
    // With a step of 10, 47 goes up to 50 (47 / 10 = 4, plus 1) and down to 40 (56 / 10 = 5, minus
    // 1). 50 goes to 60 or 40. The clamp matters when a limit is not a multiple of the step.
    return std::clamp(next, k.min, k.max);
}

// A wrong key is only logged here. The buttons are still connected, but `move` returns early for
// such a key. An empty label keeps the prefab's own text.
void SettingRow::awake() {
    if (!lineOf(key)) logError("{}: \"{}\" is not a key of the settings screen", describe(*this), key);
    if (auto* b = below<Button>(object(), "Less")) b->addListener([this] { Less(); });
    if (auto* b = below<Button>(object(), "More")) b->addListener([this] { More(); });
    if (auto* t = below<Text>(object(), "Label"); t && !label.empty()) t->text = label;
}

void SettingRow::onEnable() {
    Refresh();
}

int SettingRow::current() const {
    const Line* l = lineOf(key);
    if (!l) return 0;
    // The switch shows what the window does now (F11 may have changed it for this run).
    if (l->key.name == keys::fullscreen.name) return engine().application().display().fullscreen ? 1 : 0;
    return keys::readInRange(l->key);
}

void SettingRow::Refresh() {
    const Line* l = lineOf(key);
    if (!l) return;
    const int v = current();
    if (auto* t = below<Text>(object(), "Value")) t->text = shownValue(key, v);
    if (SceneObject* bar = object()->findDescendant("Bar")) bar->setActive(!l->key.isSwitch());
    if (auto* bar = below<Slider>(object(), "Bar")) {
        // Automatic shows as a full bar: it goes up to the whole resolution.
        const keys::Key& k = l->key;
        // The value's place in its range: with limits 50 and 100, 75 gives 0.5. The divisor is at
        // least 1, so equal limits do not divide by zero.
        float f = v == 0 && k.orZero ? 1.0f : float(v - k.min) / float(std::max(1, k.max - k.min));
        bar->setValueWithoutNotify(bar->minValue + f * (bar->maxValue - bar->minValue));
    }
}

// Steps from `current()` rather than from the stored value, so a press on the fullscreen line
// flips what the window does now.
void SettingRow::move(int direction) {
    const Line* l = lineOf(key);
    if (!l) return;
    playerSettings::change(l->key, stepped(key, current(), direction));
    Refresh();
}

void SettingRow::Less() {
    move(-1);
}

void SettingRow::More() {
    move(+1);
}

}  // namespace nr

using nr::SettingRow;

NR_REGISTER(SettingRow, c) {
    c.field("key", &SettingRow::key);
    c.field("label", &SettingRow::label);
    c.op("Less", &SettingRow::Less);
    c.op("More", &SettingRow::More);
    c.op("Refresh", &SettingRow::Refresh);
}

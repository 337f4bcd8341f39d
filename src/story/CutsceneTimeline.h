#pragma once
// The one way the story's cutscenes are written: a table of cues, each at a time from the start of its
// timeline, run by one routine in game time. A cue names its target by the registered field of the
// behaviour that holds it (and the element of a list field), so a missing object or an index past a
// list is reported with the field's own name and that cue alone is skipped.
//
//   constexpr Cue kShots[] = {
//       cue::on(0, "CutSceneCameras", 0),
//       cue::setInteger(5, "Worker1", "newstate", 1),
//       cue::handOver(14.7),
//   };

#include "platform/scene/Component.h"

#include <span>
#include <string_view>

namespace nr {

enum class CueKind : uint8_t {
    Activate,      // the target object on
    Deactivate,    // the target object off
    SetInteger,    // an integer parameter of the target's animation controller
    SetBool,       // a bool parameter of the target's animation controller
    StartPath,     // the target's path mover starts moving
    PausePath,     // the target's path mover pauses (`value` seconds; 0: until told to move again)
    SetField,      // a bool, int or float field of the behaviour itself
    Log,           // a line in the console
    StartRoutine,  // one of the behaviour's routines, by name
    Invoke,        // one of the behaviour's operations, after `value` seconds
    Call,          // a function on the target object
    HandOver,      // the objective panel on, then the chat panel with the level's line
};

struct Cue {
    double at = 0;  // seconds of game time from the start of the timeline
    CueKind kind = CueKind::Log;
    std::string_view field{};  // field holding the target; empty: the behaviour's own object
    int index = -1;            // element of a list field; -1 for a single reference
    std::string_view name{};   // parameter, field, routine, operation or console text
    float value = 0;
    void (*call)(SceneObject& target) = nullptr;
};

/// Builders of the cues, so that a timeline reads as a list of shots.
namespace cue {
inline constexpr std::string_view self{};
constexpr Cue on(double at, std::string_view field, int index = -1) {
    return {.at = at, .kind = CueKind::Activate, .field = field, .index = index};
}
constexpr Cue off(double at, std::string_view field, int index = -1) {
    return {.at = at, .kind = CueKind::Deactivate, .field = field, .index = index};
}
constexpr Cue setInteger(double at, std::string_view field, std::string_view param, int value) {
    return {.at = at, .kind = CueKind::SetInteger, .field = field, .name = param, .value = float(value)};
}
constexpr Cue setBool(double at, std::string_view field, std::string_view param, bool value) {
    return {.at = at, .kind = CueKind::SetBool, .field = field, .name = param, .value = value ? 1.0f : 0.0f};
}
constexpr Cue startPath(double at, std::string_view field) {
    return {.at = at, .kind = CueKind::StartPath, .field = field};
}
constexpr Cue pausePath(double at, std::string_view field, float seconds) {
    return {.at = at, .kind = CueKind::PausePath, .field = field, .value = seconds};
}
constexpr Cue setField(double at, std::string_view ownField, float value) {
    return {.at = at, .kind = CueKind::SetField, .name = ownField, .value = value};
}
constexpr Cue log(double at, std::string_view text) {
    return {.at = at, .kind = CueKind::Log, .name = text};
}
constexpr Cue start(double at, std::string_view routine) {
    return {.at = at, .kind = CueKind::StartRoutine, .name = routine};
}
constexpr Cue invoke(double at, std::string_view op, float delay) {
    return {.at = at, .kind = CueKind::Invoke, .name = op, .value = delay};
}
constexpr Cue call(double at, std::string_view field, void (*fn)(SceneObject&)) {
    return {.at = at, .kind = CueKind::Call, .field = field, .call = fn};
}
constexpr Cue handOver(double at) {
    return {.at = at, .kind = CueKind::HandOver};
}
}  // namespace cue

/// Base of the story's timeline behaviours. Its routines and pending calls stop when it is disabled or
/// its object goes away, so a cutscene closed early never hands over.
class CutsceneTimeline : public Behaviour {
  public:
    void onDisable() override;

  protected:
    /// Starts the cues as the routine `name`, timed from now.
    void play(std::string_view name, std::span<const Cue> cues);
    /// The routine that runs the cues at their times (for routines registered by name).
    Routine run(std::span<const Cue> cues);
    /// Runs every cue at once, whatever its time (instant steps such as an entry point's).
    void perform(std::span<const Cue> cues);
    /// Runs one cue now.
    void apply(const Cue& c);
    /// Opens the level's objective panel, then the chat panel of the dialogue.
    void handOver();

  private:
    SceneObject* target(const Cue& c);
    template <class T>
    T* targetComponent(const Cue& c, SceneObject& target, std::string_view what);
    void setOwnField(const Cue& c);
};

}  // namespace nr

#pragma once
// What an animation controller plays: clips, parameters, states and the transitions between them.
// Written inline as the Animator's "controller" field, or as the name of content/anim/NAME.json:
//   {"clips": [ ...clips or clip file names... ],
//    "parameters": [{"name": "fireplay", "type": "trigger"}, {"name": "state", "type": "int", "value": 0}],
//    "states": [{"name": "Idle", "clip": "idle"}, {"name": "Fire", "clip": "fire", "speed": 1.5, "loop":
//    false}], "defaultState": "Idle", "transitions": [{"from": "Any", "to": "Fire", "conditions":
//    ["fireplay"], "blend": 0.1},
//                    {"from": "Fire", "to": "Idle", "exitTime": 1},
//                    {"from": "Idle", "to": "Walk", "conditions": ["state == 1", "speed > 0.1", "!Fall"]}]}
// A condition is "name" (trigger set / bool true), "!name" (bool false), "name OP number" with OP one of
// == != > <, or {"param": "state", "mode": "equals", "value": 1}. The whole controller is checked when
// it is read: every name must be known and every condition must fit its parameter's type.

#include "platform/anim/AnimClip.h"

#include <optional>
#include <string>
#include <vector>

namespace nr {

enum class AnimatorParamType : uint8_t { Trigger, Int, Bool, Float };

struct AnimatorParameter {
    std::string name{};
    AnimatorParamType type = AnimatorParamType::Bool;
    float value = 0;  // initial value (triggers and bools: 0 or 1)
};

struct AnimatorState {
    std::string name{};
    std::string clip{};  // empty: a state that animates nothing
    float speed = 1;
    std::optional<bool> loop{};  // unset: the clip's own loop flag
    int clipIndex = -1;          // resolved
};

enum class ConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string param{};
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
    int paramIndex = -1;  // resolved
};

struct AnimatorTransition {
    std::string from = "Any";
    std::string to{};
    std::vector<AnimatorCondition> conditions{};
    std::optional<float> exitTime{};  // normalised time of the source state after which it may fire
    float blend = 0;                  // seconds of cross-fade
    bool toSelf = false;              // an "Any" transition may restart the state it leads to
    int fromIndex = -1;               // resolved; -1 for "Any"
    int toIndex = -1;                 // resolved
};

struct AnimatorController {
    std::vector<AnimClip> clips{};
    std::vector<AnimatorParameter> parameters{};
    std::vector<AnimatorState> states{};
    std::vector<AnimatorTransition> transitions{};
    std::string defaultState{};  // empty: the first state
    int defaultIndex = -1;       // resolved
    bool resolved = false;

    /// Resolves every name to an index; an error text naming what is wrong when something does not fit.
    std::optional<std::string> resolve();
    int stateIndex(std::string_view name) const;
    int parameterIndex(std::string_view name) const;
    int clipIndex(std::string_view name) const;
};

/// Reads a controller from its JSON form (a text value names a controller file) and resolves it.
void loadAnimatorController(AnimatorController& c, const nlohmann::json& j, LoadContext& ctx);

template <>
struct FieldTraits<AnimatorController> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(AnimatorController& v, const nlohmann::json& j, LoadContext& ctx) {
        loadAnimatorController(v, j, ctx);
    }
    static std::optional<std::string> text(const AnimatorController& v) {
        return std::to_string(v.states.size()) + " states";
    }
    static bool setText(AnimatorController&, std::string_view) { return false; }
};

}  // namespace nr

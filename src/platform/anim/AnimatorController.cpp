/*
 * Turns the JSON form of an animation controller into an AnimatorController whose name references
 * also carry list indices. loadAnimatorController clears the target, reads the named file if the
 * value is text, and hands the JSON to loadControllerObject, which fills the lists and then calls
 * resolve(). Resolving comes last because states refer to clips, and transitions refer to states
 * and parameters. The loaders report problems through ctx.fail and count on it not returning,
 * whereas resolve() returns its error as text and needs no LoadContext.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/content/ContentPath.h"
#include "platform/content/JsonFields.h"
#include "platform/scene/EnumField.h"

#include <fmt/format.h>

#include <cctype>

namespace nr {

using nlohmann::json;

namespace {

// Both tables are indexed by enum value: the result of loadEnumIndex is cast straight to the enum,
// and resolve() reads the names back for its error text. Their order must match AnimatorParamType
// and ConditionMode.
constexpr std::string_view kParamTypeNames[] = {"trigger", "int", "bool", "float"};
constexpr std::string_view kModeNames[] = {"if", "ifNot", "greater", "less", "equals", "notEqual"};

// Returns a view into the caller's text, which must outlive the result. The casts matter because
// std::isspace is undefined for negative char values. Text made of spaces alone comes out empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Calls loadOne for each element of the array under `key`. While an element loads, its position,
// such as [2], is on the error path; a push without its pop would make later messages point at the
// wrong place.
template <class T, class F>
void loadList(std::vector<T>& out, const JsonFields& f, const char* key, const char* what, F&& loadOne) {
    f.with(key, [&](const json& list) {
        LoadContext& ctx = f.ctx();
        if (!list.is_array()) ctx.fail(fmt::format("expected a list of {}, found {}", what, list.dump()));
        // Sizing the list first lets loadOne fill the elements in place, so a field that the JSON
        // leaves out keeps its struct's default.
        out.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            ctx.pushPath(fmt::format("[{}]", i));
            loadOne(out[i], list[i], ctx);
            ctx.popPath();
        }
    });
}

// Reads either form of a condition. paramIndex stays -1 here: resolve() looks the name up later
// and checks there that the mode suits the parameter's type.
void loadCondition(AnimatorCondition& c, const json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string text = j.get<std::string>();
        std::string_view s = trim(text);
        // Operators are tried before a leading '!', so "state != 2" splits at "!=" into state,
        // NotEqual and 2, while "!Fall" contains no operator and reaches the IfNot branch below.
        static constexpr std::pair<const char*, ConditionMode> kOps[] = {{"==", ConditionMode::Equals},
                                                                         {"!=", ConditionMode::NotEqual},
                                                                         {">", ConditionMode::Greater},
                                                                         {"<", ConditionMode::Less}};
        for (auto [op, mode] : kOps) {
            size_t at = s.find(op);
            if (at == std::string_view::npos) continue;
            c.param = std::string(trim(s.substr(0, at)));
            c.mode = mode;
            // In "state == 1" the operator is found at position 6, so the number is parsed from
            // position 8 onwards, after trimming.
            auto v = parseFloat(trim(s.substr(at + std::string_view(op).size())));
            if (!v || c.param.empty())
                ctx.fail(fmt::format("condition \"{}\" is not \"name {} number\"", text, op));
            c.threshold = *v;
            return;
        }
        if (!s.empty() && s.front() == '!') {
            c.param = std::string(trim(s.substr(1)));
            c.mode = ConditionMode::IfNot;
        } else {
            c.param = std::string(s);
            c.mode = ConditionMode::If;
        }
        if (c.param.empty()) ctx.fail(fmt::format("condition \"{}\" names no parameter", text));
        return;
    }
    JsonFields f(j, ctx, "a condition", {"param", "mode", "value"});
    ctx.pushPath(".param");
    fieldLoadText(c.param, f.require("param"), ctx);
    ctx.popPath();
    f.with("mode", [&](const json& m) { c.mode = ConditionMode(loadEnumIndex(m, ctx, kModeNames)); });
    f.read("value", c.threshold);
}

void loadParameter(AnimatorParameter& p, const json& j, LoadContext& ctx) {
    JsonFields f(j, ctx, "a parameter", {"name", "type", "value"});
    ctx.pushPath(".name");
    fieldLoadText(p.name, f.require("name"), ctx);
    ctx.popPath();
    ctx.pushPath(".type");
    p.type = AnimatorParamType(loadEnumIndex(f.require("type"), ctx, kParamTypeNames));
    ctx.popPath();
    // Every parameter type shares one float, so true and false become 1 and 0. The value is not
    // compared with the declared type.
    f.with("value", [&](const json& v) {
        if (v.is_boolean())
            p.value = v.get<bool>() ? 1.0f : 0.0f;
        else
            fieldLoadFloat(p.value, v, ctx);
    });
}

void loadState(AnimatorState& s, const json& j, LoadContext& ctx) {
    JsonFields f(j, ctx, "a state", {"name", "clip", "speed", "loop"});
    ctx.pushPath(".name");
    fieldLoadText(s.name, f.require("name"), ctx);
    ctx.popPath();
    f.read("clip", s.clip);
    f.read("speed", s.speed);
    // Read through a local so that s.loop stays unset when the key is absent; storing a plain
    // false would override the clip's own flag.
    bool loop = false;
    if (f.read("loop", loop)) s.loop = loop;
}

// `from` keeps its default "Any" when left out, while `to` is required. Negative times are refused
// here because resolve() does not check them.
void loadTransition(AnimatorTransition& t, const json& j, LoadContext& ctx) {
    JsonFields f(j, ctx, "a transition", {"from", "to", "conditions", "exitTime", "blend", "toSelf"});
    f.read("from", t.from);
    ctx.pushPath(".to");
    fieldLoadText(t.to, f.require("to"), ctx);
    ctx.popPath();
    loadList(t.conditions, f, "conditions", "conditions", loadCondition);
    float exit = 0;
    if (f.read("exitTime", exit)) {
        if (exit < 0) ctx.fail("exitTime must not be negative");
        t.exitTime = exit;
    }
    if (f.read("blend", t.blend) && t.blend < 0) ctx.fail("blend must not be negative");
    f.read("toSelf", t.toSelf);
}

void loadControllerObject(AnimatorController& c, const json& j, LoadContext& ctx) {
    JsonFields f(j, ctx, "a controller", {"clips", "parameters", "states", "defaultState", "transitions"});
    loadList(c.clips, f, "clips", "clips", loadAnimClip);
    loadList(c.parameters, f, "parameters", "parameters", loadParameter);
    loadList(c.states, f, "states", "states", loadState);
    loadList(c.transitions, f, "transitions", "transitions", loadTransition);
    f.read("defaultState", c.defaultState);
    // resolve() accepts an empty state list and gives it defaultIndex -1, so this check has to be
    // made separately.
    if (c.states.empty()) ctx.fail("a controller needs at least one state");
    if (auto error = c.resolve()) ctx.fail(*error);
}

// A trigger can be tested for being set but not for being unset, a bool for both, and ints and
// floats with the four comparisons. So "!fireplay" on a trigger is refused, as is "Fall == 1" on a
// bool.
bool modeFits(AnimatorParamType type, ConditionMode mode) {
    bool test = mode == ConditionMode::If || mode == ConditionMode::IfNot;
    switch (type) {
        case AnimatorParamType::Trigger:
            return mode == ConditionMode::If;
        case AnimatorParamType::Bool:
            return test;
        default:
            return !test;
    }
}

}  // namespace

// Returns the first match, or -1. The duplicate checks in resolve() depend on it being the first,
// here and in the two lookups below.
int AnimatorController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

int AnimatorController::clipIndex(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return int(i);
    return -1;
}

// Stops at the first problem, leaving `resolved` false and the indices found so far in place. The
// indices are positions in the lists, so adding, removing or reordering entries calls for another
// resolve().
std::optional<std::string> AnimatorController::resolve() {
    resolved = false;
    // A name whose first match is not its own position has occurred before: with clips idle, fire,
    // idle, the lookup for position 2 returns 0. Parameters and states are tested the same way.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clipIndex(clips[i].name) != int(i)) return fmt::format("two clips are named '{}'", clips[i].name);
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name.empty()) return fmt::format("parameters[{}] has no name", i);
        if (parameterIndex(parameters[i].name) != int(i))
            return fmt::format("two parameters are named '{}'", parameters[i].name);
    }
    for (size_t i = 0; i < states.size(); ++i) {
        AnimatorState& s = states[i];
        if (s.name.empty() || s.name == "Any")
            return fmt::format("states[{}] needs a name other than \"Any\"", i);
        if (stateIndex(s.name) != int(i)) return fmt::format("two states are named '{}'", s.name);
        // An empty clip name and an unknown one both give -1, so the error test below looks at the
        // name as well.
        s.clipIndex = s.clip.empty() ? -1 : clipIndex(s.clip);
        if (!s.clip.empty() && s.clipIndex < 0)
            return fmt::format("state '{}' plays clip '{}', which is not among the controller's clips",
                               s.name, s.clip);
    }
    defaultIndex = defaultState.empty() ? (states.empty() ? -1 : 0) : stateIndex(defaultState);
    if (!defaultState.empty() && defaultIndex < 0)
        return fmt::format("defaultState '{}' is not a state", defaultState);
    for (size_t i = 0; i < transitions.size(); ++i) {
        AnimatorTransition& t = transitions[i];
        std::string label = fmt::format("transitions[{}] ({} -> {})", i, t.from, t.to);
        // -1 means "Any" here but is also what a failed lookup returns, so the next line compares
        // the text again. This is why no state may be named "Any".
        t.fromIndex = t.from == "Any" ? -1 : stateIndex(t.from);
        if (t.from != "Any" && t.fromIndex < 0) return fmt::format("{}: '{}' is not a state", label, t.from);
        t.toIndex = stateIndex(t.to);
        if (t.toIndex < 0) return fmt::format("{}: '{}' is not a state", label, t.to);
        if (t.conditions.empty() && !t.exitTime)
            return fmt::format("{} needs a condition or an exitTime", label);
        for (AnimatorCondition& c : t.conditions) {
            c.paramIndex = parameterIndex(c.param);
            if (c.paramIndex < 0) return fmt::format("{}: '{}' is not a parameter", label, c.param);
            AnimatorParamType type = parameters[size_t(c.paramIndex)].type;
            if (!modeFits(type, c.mode))
                return fmt::format("{}: parameter '{}' ({}) cannot be tested with \"{}\"", label, c.param,
                                   kParamTypeNames[size_t(type)], kModeNames[size_t(c.mode)]);
        }
    }
    resolved = true;
    return std::nullopt;
}

void loadAnimatorController(AnimatorController& c, const json& j, LoadContext& ctx) {
    // Starting from an empty controller keeps entries of an earlier load from surviving where the
    // new JSON omits a key.
    c = AnimatorController{};
    if (!j.is_string()) {
        loadControllerObject(c, j, ctx);
        return;
    }
    std::string name = j.get<std::string>();
    std::string error;
    auto file = readContentJson("anim", name, error);
    if (!file) ctx.fail(fmt::format("controller file '{}': {}", name, error));
    // The file's contents go straight to the object loader, so a file that holds just another
    // file's name is not followed.
    loadControllerObject(c, *file, ctx);
}

}  // namespace nr

#pragma once
// A button binding: scene data naming a target object, a component class on it, one of that class's
// operations and the argument to pass.
//
//   { "target": "#gm", "component": "Vok52GAME_MANAGER", "op": "OnButtunClick", "arg": "YES" }
//
// "target" is "#id", "/Root/Child" or "self" (the button's own object). "arg" is given exactly when the
// operation takes one, and is converted to its parameter type on load: an int, a number, true/false, a
// text, or {"ref": "#id"} / {"ref": "/path"} / {"ref": "self"} for an object or component parameter
// (a component parameter receives that class's component on the object referred to).

#include "platform/scene/FieldTraits.h"

#include <string>
#include <string_view>

namespace nr {

struct Binding {
    SceneObject* target = nullptr;
    std::string targetText;  // as written, for messages
    std::string component;   // class name
    std::string op;
    OpArg arg;

    /// A binding made in code.
    static Binding make(SceneObject* target, std::string component, std::string op, OpArg arg = {});

    /// Calls the operation on the target's component. A target that is gone, or that no longer carries
    /// the component, logs one error naming `owner`, `list`[`index`] and the target, and is skipped.
    bool invoke(const SceneObject* owner, std::string_view list, int index) const;
    /// "Class.op(arg) on target", for messages and field text.
    std::string describe() const;
};

template <>
struct FieldTraits<Binding> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(Binding& b, const nlohmann::json& j, LoadContext& ctx);
    static std::optional<std::string> text(const Binding& b) { return b.describe(); }
    static bool setText(Binding&, std::string_view) { return false; }
    static void remap(Binding& b, const Remapper& r);
};

}  // namespace nr

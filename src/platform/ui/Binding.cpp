/*
 * Loads button bindings from scene JSON and later turns each one into a call of a named operation
 * on a component. Loading checks the class, the operation and the argument against the registry,
 * and passes references to the load context, which hands back the pointers through callbacks.
 * Invoking finds the component again by class name, so the binding keeps the target object but no
 * pointer to the component it calls. Remapping replaces the object and component pointers held in
 * the target and the argument.
 */
#include "platform/ui/Binding.h"

#include "platform/services/Console.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace nr {

using nlohmann::json;

Binding Binding::make(SceneObject* target, std::string component, std::string op, OpArg arg) {
    Binding b;
    b.target = target;
    b.targetText = target ? target->path() : "null";
    b.component = std::move(component);
    b.op = std::move(op);
    b.arg = std::move(arg);
    return b;
}

// An empty argument leaves out the parentheses: component "Button", op "click" and target text
// "#gm" give "Button.click on #gm".
std::string Binding::describe() const {
    std::string s = component + "." + op;
    if (!arg.empty()) s += "(" + arg.describe() + ")";
    return s + " on " + targetText;
}

bool Binding::invoke(const SceneObject* owner, std::string_view list, int index) const {
    std::string who = owner ? owner->path() : std::string("?");
    if (!target || target->destroyed()) {
        logError("button '{}': {}[{}] target {} is missing; skipped", who, list, index, targetText);
        return false;
    }
    // Looked up on every call, so a component added or removed since loading is taken into
    // account.
    const ClassInfo* cls = Registry::get().find(component);
    Component* c = cls ? target->getComponent(*cls) : nullptr;
    if (!c) {
        logError("button '{}': {}[{}] target '{}' has no {}; skipped", who, list, index, target->path(),
                 component);
        return false;
    }
    // Destroyed objects and components pass as null, as they would compare in the game.
    OpArg a = arg;
    // Only the copy is changed; the stored argument keeps its pointer.
    if (auto* o = std::get_if<SceneObject*>(&a.v); o && *o && (*o)->destroyed()) *o = nullptr;
    if (auto* k = std::get_if<Component*>(&a.v); k && *k && (*k)->destroyed()) *k = nullptr;
    return c->callOperation(op, a);
}

namespace {

// Each phrase completes "Class.op takes ..." in the load errors.
const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::Text:
            return "a text";
        case ArgKind::Object:
            return "an object {\"ref\": ...}";
        case ArgKind::Component:
            return "a component {\"ref\": ...}";
    }
    return "?";
}

void loadArg(Binding& b, const OpInfo& op, const json& j, LoadContext& ctx) {
    // The number, bool and text cases convert j straight after calling this, so they rely on
    // ctx.fail not returning.
    auto wrong = [&]() {
        ctx.fail(fmt::format("{}.{} takes {}, found {}", b.component, b.op, argKindName(op.arg), j.dump()));
    };
    switch (op.arg) {
        case ArgKind::None:
            // Even an explicit null is refused here: an operation without a parameter must have no
            // "arg" key at all.
            wrong();
            break;
        case ArgKind::Int:
            if (auto i = jsonInt(j))
                b.arg = *i;
            else
                wrong();
            break;
        case ArgKind::Float:
            // Whole numbers pass too, so 3 is stored as 3.0f.
            if (!j.is_number()) wrong();
            b.arg = j.get<float>();
            break;
        case ArgKind::Bool:
            if (!j.is_boolean()) wrong();
            b.arg = j.get<bool>();
            break;
        case ArgKind::Text:
            if (!j.is_string()) wrong();
            b.arg = j.get<std::string>();
            break;
        case ArgKind::Object:
        case ArgKind::Component: {
            if (j.is_null()) {
                // Null is stored as an object pointer for component parameters as well, so the
                // kind held in arg can differ from the parameter's kind.
                b.arg = static_cast<SceneObject*>(nullptr);
                break;
            }
            // "ref" must be the only key: {"ref": "#a", "x": 1} has size 2 and is refused.
            if (!j.is_object() || j.size() != 1 || !j.contains("ref")) wrong();
            const json& ref = j["ref"];
            ctx.pushPath(".ref");
            if (ref.is_string() && ref.get<std::string>() == "self") {
                // The operation's own conversion takes the component of its parameter type at call time.
                b.arg = ctx.currentObject();
            } else if (op.arg == ArgKind::Object) {
                // Null holds the place until the callback sets the pointer. The callback captures
                // b by reference, so b must stay at the same address until it has run.
                b.arg = static_cast<SceneObject*>(nullptr);
                ctx.objectRef(ref, [&b](SceneObject* o) { b.arg = o; });
            } else {
                const ClassInfo* cls = op.argClass();
                if (!cls)
                    ctx.fail(
                        fmt::format("{}.{} takes a component of an unregistered class", b.component, b.op));
                b.arg = static_cast<Component*>(nullptr);
                ctx.componentRef(ref, *cls, [&b](Component* c) { b.arg = c; });
            }
            ctx.popPath();
            break;
        }
    }
}

}  // namespace

// The operation has to be found before the argument is read, because its parameter kind decides
// how "arg" is converted. The checks also rely on ctx.fail not returning: cls and op are
// dereferenced right after their null tests.
void FieldTraits<Binding>::load(Binding& b, const json& j, LoadContext& ctx) {
    // Starts from an empty binding, so loading over an old one cannot leave its argument behind.
    b = Binding{};
    if (!j.is_object())
        ctx.fail(fmt::format("expected a binding {{\"target\", \"component\", \"op\", \"arg\"}}, found {}",
                             j.dump()));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // A misspelled key such as "agr" stops the load instead of being ignored.
        if (k != "target" && k != "component" && k != "op" && k != "arg")
            ctx.fail(fmt::format("unknown binding key '{}' (target, component, op, arg)", k));
    }
    for (const char* k : {"target", "component", "op"}) {
        if (!j.contains(k) || !j[k].is_string())
            ctx.fail(fmt::format("a binding needs \"{}\" as a text, found {}", k,
                                 j.contains(k) ? j[k].dump() : "nothing"));
    }
    b.component = j["component"].get<std::string>();
    b.op = j["op"].get<std::string>();
    const ClassInfo* cls = Registry::get().find(b.component);
    if (!cls) ctx.fail(fmt::format("binding names unknown class '{}'", b.component));
    const OpInfo* op = cls->op(b.op);
    if (!op) ctx.fail(fmt::format("class '{}' has no operation '{}'", b.component, b.op));

    b.targetText = j["target"].get<std::string>();
    ctx.pushPath(".target");
    if (b.targetText == "self") {
        // Taken without checking that the object carries the class; if it does not, invoke logs
        // that and skips the call.
        b.target = ctx.currentObject();
    } else {
        // Resolved as a component reference, so a target without the class is refused on load.
        ctx.componentRef(j["target"], *cls, [&b](Component* c) { b.target = c ? c->object() : nullptr; });
    }
    ctx.popPath();

    if (j.contains("arg")) {
        ctx.pushPath(".arg");
        loadArg(b, *op, j["arg"], ctx);
        ctx.popPath();
    } else if (op->arg != ArgKind::None) {
        ctx.fail(fmt::format("{}.{} takes {}; the binding gives no \"arg\"", b.component, b.op,
                             argKindName(op->arg)));
    }
}

// Whichever pointer kind arg holds is remapped, and other kinds are left alone. targetText is not
// touched, so messages still show the target as first written.
void FieldTraits<Binding>::remap(Binding& b, const Remapper& r) {
    b.target = r.object(b.target);
    if (auto* o = std::get_if<SceneObject*>(&b.arg.v)) *o = r.object(*o);
    if (auto* c = std::get_if<Component*>(&b.arg.v)) *c = r.component(*c);
}

}  // namespace nr

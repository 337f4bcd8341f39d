/*
 * Fills a ClassInfo with functions that hide the concrete type, so code holding a Component
 * pointer and a name can load, read, set, copy or call what T declares. NR_REGISTER passes its
 * body to registerClass, which hands a setup function to the Registry. That function sets the
 * name, type, factory and phases, then runs the body, which adds the rest through a ClassBuilder.
 * The stored functions cast to T without a check, so they must be given a component that really is
 * a T.
 */
#pragma once
// Registering a component class: its fields, operations, shared fields and order, once per class.
//
//   NR_REGISTER(Door, c) {
//       c.field("openAngle", &Door::openAngle);
//       c.op("Open", &Door::Open);          // void Open(), or with one int/float/bool/text/ref argument
//       c.op("Swing", &Door::Swing);        // Routine Swing(): started by name
//       c.shared("count", &Door::count);    // static field, reset to its initial value per scenario
//       c.order(-10);                       // runs before order 0 in every phase
//   }

#include "platform/scene/FieldTraits.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace nr {

// Keeps a reference to the ClassInfo and no state of its own. The chaining methods write straight
// into it, so fields and operations are stored in the order of the calls.
template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& ci) : ci_(ci) {}

    /// Execution order within every phase (lower first; default 0).
    ClassBuilder& order(int o) {
        ci_.order = o;
        // Tells an explicit order(0) apart from an order that was not given.
        ci_.orderSet = true;
        return *this;
    }
    /// Inherits the fields and operations registered for a base class.
    template <class B>
    ClassBuilder& base() {
        // Just the base's type is recorded here; no field or operation is copied. A second call
        // replaces the first.
        static_assert(std::is_base_of_v<B, T>);
        ci_.baseType = typeid(B);
        return *this;
    }

    // Builds one FieldInfo whose functions capture the member pointer and find the value in
    // whichever component they are given. Lists and single values fill the same slots, so callers
    // need not know M. Slots for remap, object and copy are filled only when the type supports
    // them, so test them before use.
    template <class M>
    ClassBuilder& field(const char* name, M T::*member) {
        FieldInfo f;
        f.name = name;
        // A type with a value_type counts as a list. std::string has one too, and is excluded so
        // that it stays a single text.
        if constexpr (requires { typename M::value_type; } && !std::is_same_v<M, std::string>) {
            using E = typename M::value_type;
            using Tr = FieldTraits<E>;
            f.kind = Tr::kind;
            f.list = true;
            if constexpr (Tr::kind == FieldKind::ComponentRef) f.refType = typeid(std::remove_pointer_t<E>);
            f.load = [member](Component* c, const nlohmann::json& j, LoadContext& ctx) {
                auto& vec = static_cast<T*>(c)->*member;
                if (!jsonIsArray(j)) ctx.fail("expected a list");
                // Clearing before resizing gives fresh elements, so an element's load starts from
                // default values and not from what the list held before.
                vec.clear();
                vec.resize(jsonSize(j));
                for (size_t i = 0; i < vec.size(); ++i) {
                    // Push and pop must stay paired around the element: the path holds `[2]` while
                    // the third one loads.
                    ctx.pushPath("[" + std::to_string(i) + "]");
                    E& slot = vec[i];
                    Tr::load(slot, jsonAt(j, i), ctx);
                    ctx.popPath();
                }
            };
            f.size = [member](const Component* c) { return int((static_cast<const T*>(c)->*member).size()); };
            f.text = [member](const Component* c, int i) -> std::optional<std::string> {
                auto& vec = static_cast<const T*>(c)->*member;
                // The negative test must come before the cast, which would turn -1 into a huge
                // index.
                if (i < 0 || size_t(i) >= vec.size()) return std::nullopt;
                return Tr::text(vec[size_t(i)]);
            };
            f.setText = [member](Component* c, int i, std::string_view s) {
                auto& vec = static_cast<T*>(c)->*member;
                if (i < 0 || size_t(i) >= vec.size()) return false;
                // The text is parsed into a copy, so a failed parse leaves the element in the list
                // as it was.
                E tmp = vec[size_t(i)];
                if (!Tr::setText(tmp, s)) return false;
                vec[size_t(i)] = tmp;
                return true;
            };
            if constexpr (HasRemapTrait<E>) {
                f.remap = [member](Component* c, const Remapper& r) {
                    for (E& e : static_cast<T*>(c)->*member) Tr::remap(e, r);
                };
            }
            if constexpr (HasObjectTrait<E>) {
                f.object = [member](const Component* c, int i) -> SceneObject* {
                    auto& vec = static_cast<const T*>(c)->*member;
                    if (i < 0 || size_t(i) >= vec.size()) return nullptr;
                    return Tr::object(vec[size_t(i)]);
                };
            }
        } else {
            using Tr = FieldTraits<M>;
            f.kind = Tr::kind;
            if constexpr (Tr::kind == FieldKind::ComponentRef) f.refType = typeid(std::remove_pointer_t<M>);
            f.load = [member](Component* c, const nlohmann::json& j, LoadContext& ctx) {
                Tr::load(static_cast<T*>(c)->*member, j, ctx);
            };
            // -1 marks a field that is not a list, distinct from 0 for an empty list. The text and
            // setText below ignore their index.
            f.size = [](const Component*) { return -1; };
            f.text = [member](const Component* c, int) {
                return Tr::text(static_cast<const T*>(c)->*member);
            };
            f.setText = [member](Component* c, int, std::string_view s) {
                return Tr::setText(static_cast<T*>(c)->*member, s);
            };
            if constexpr (HasRemapTrait<M>) {
                f.remap = [member](Component* c, const Remapper& r) {
                    Tr::remap(static_cast<T*>(c)->*member, r);
                };
            }
            if constexpr (HasObjectTrait<M>) {
                f.object = [member](const Component* c, int) -> SceneObject* {
                    return Tr::object(static_cast<const T*>(c)->*member);
                };
            }
        }
        // Plain assignment: a copied pointer still points where the source's did. A member that
        // cannot be copied, such as a unique_ptr, gets no copy function.
        if constexpr (std::is_copy_assignable_v<M>) {
            f.copy = [member](Component* d, const Component* s) {
                static_cast<T*>(d)->*member = static_cast<const T*>(s)->*member;
            };
        }
        ci_.fields.push_back(std::move(f));
        return *this;
    }

    // The overloads are chosen by the method's signature. Those returning void fill call; those
    // returning Routine fill start and set the routine flag, so check that flag before picking
    // which one to invoke.
    ClassBuilder& op(const char* name, void (T::*fn)()) {
        OpInfo o;
        o.name = name;
        o.call = [fn](Component* c, const OpArg&) { (static_cast<T*>(c)->*fn)(); };
        ci_.ops.push_back(std::move(o));
        return *this;
    }
    ClassBuilder& op(const char* name, Routine (T::*fn)()) {
        OpInfo o;
        o.name = name;
        o.routine = true;
        o.start = [fn](Component* c, const OpArg&) { return (static_cast<T*>(c)->*fn)(); };
        ci_.ops.push_back(std::move(o));
        return *this;
    }
    template <class A>
    ClassBuilder& op(const char* name, void (T::*fn)(A)) {
        OpInfo o;
        o.name = name;
        using D = std::remove_cvref_t<A>;
        // Works on the bare type, so `const std::string&` is registered as text. argAs then
        // returns a temporary, which a non-const reference parameter could not bind to.
        setArgKind<D>(o);
        o.call = [fn](Component* c, const OpArg& a) { (static_cast<T*>(c)->*fn)(argAs<D>(a)); };
        ci_.ops.push_back(std::move(o));
        return *this;
    }
    template <class A>
    ClassBuilder& op(const char* name, Routine (T::*fn)(A)) {
        OpInfo o;
        o.name = name;
        o.routine = true;
        using D = std::remove_cvref_t<A>;
        setArgKind<D>(o);
        o.start = [fn](Component* c, const OpArg& a) { return (static_cast<T*>(c)->*fn)(argAs<D>(a)); };
        ci_.ops.push_back(std::move(o));
        return *this;
    }

    /// A process-wide shared field; its value at registration is its initial value.
    template <class V>
    ClassBuilder& shared(const char* name, V* var) {
        SharedFieldInfo s;
        s.name = name;
        // The copy lives inside the reset function, so reset can run any number of times. var is
        // kept as a pointer and must outlive the registration, as a static does.
        V initial = *var;
        s.reset = [var, initial] { *var = initial; };
        if constexpr (HasTypeTrait<V>) {
            s.text = [var]() -> std::optional<std::string> { return FieldTraits<V>::text(*var); };
            s.setText = [var](std::string_view t) { return FieldTraits<V>::setText(*var, t); };
        } else {
            // A type without field traits can still be reset, but reads as no value and refuses to
            // be set.
            s.text = [] { return std::optional<std::string>(); };
            s.setText = [](std::string_view) { return false; };
        }
        ci_.shared.push_back(std::move(s));
        return *this;
    }

    // Matches exact types, so a `double` or `long` parameter stops the build at the assertion
    // instead of being converted.
    template <class D>
    static void setArgKind(OpInfo& o) {
        if constexpr (std::is_same_v<D, int>)
            o.arg = ArgKind::Int;
        else if constexpr (std::is_same_v<D, float>)
            o.arg = ArgKind::Float;
        else if constexpr (std::is_same_v<D, bool>)
            o.arg = ArgKind::Bool;
        else if constexpr (std::is_same_v<D, std::string>)
            o.arg = ArgKind::Text;
        else if constexpr (std::is_same_v<D, SceneObject*>)
            o.arg = ArgKind::Object;
        else {
            static_assert(
                std::is_pointer_v<D> && std::is_base_of_v<Component, std::remove_pointer_t<D>>,
                "operation argument must be int, float, bool, std::string, SceneObject* or a component");
            o.arg = ArgKind::Component;
            o.argType = typeid(std::remove_pointer_t<D>);
        }
    }
    // Converts where the meaning is clear: int 3 becomes 3.0f, an object yields its component of
    // the wanted class, and a component yields its object. Any other mismatch gives zero, false,
    // empty text or null without an error, so a float passed to an int operation arrives as 0.
    template <class D>
    static D argAs(const OpArg& a) {
        if constexpr (std::is_same_v<D, float>) {
            if (auto* i = std::get_if<int>(&a.v)) return float(*i);
            if (auto* f = std::get_if<float>(&a.v)) return *f;
            return 0.0f;
        } else if constexpr (std::is_same_v<D, SceneObject*>) {
            if (auto* o = std::get_if<SceneObject*>(&a.v)) return *o;
            if (auto* c = std::get_if<Component*>(&a.v)) return *c ? (*c)->object() : nullptr;
            return nullptr;
        } else if constexpr (std::is_pointer_v<D>) {
            using U = std::remove_pointer_t<D>;
            // Gives null when the component is of another class, so operations taking a component
            // must cope with null.
            if (auto* c = std::get_if<Component*>(&a.v)) return dynamic_cast<U*>(*c);
            if (auto* o = std::get_if<SceneObject*>(&a.v)) return *o ? (*o)->getComponent<U>() : nullptr;
            return nullptr;
        } else {
            if (auto* x = std::get_if<D>(&a.v)) return *x;
            return D{};
        }
    }

  private:
    ClassInfo& ci_;
};

template <class T>
bool registerClass(const char* name, void (*fn)(ClassBuilder<T>&)) {
    // The lambda below captures nothing and reads these statics instead. There is one pair per T,
    // set by the first call, so registering the same T again would reuse the first name and body.
    static const char* sName = name;
    static void (*sFn)(ClassBuilder<T>&) = fn;
    return Registry::enqueue([](ClassInfo& ci) {
        ci.name = sName;
        ci.type = typeid(T);
        // An abstract class gets no factory, but can still be registered, for instance to serve as
        // a base.
        if constexpr (!std::is_abstract_v<T>) ci.create = [] { return std::unique_ptr<Component>(new T()); };
        ci.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        uint8_t ph = 0;
        // The type of &T::update names the class that declares it. It is `void (Component::*)()`
        // only if neither T nor a class between overrides it, so an inherited override also sets
        // the bit. The four methods must be accessible here and not overloaded in T.
        if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) ph |= kPhaseUpdate;
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) ph |= kPhaseLate;
        if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) ph |= kPhaseFixed;
        if constexpr (!std::is_same_v<decltype(&T::onGUI), void (Component::*)()>) ph |= kPhaseGui;
        ci.phases = ph;
        ClassBuilder<T> b(ci);
        sFn(b);
    });
}

}  // namespace nr

// Declares the body's function first, so that the static initialiser can take its address, and
// ends with the definition's header, to which the braces after the macro belong. T is pasted into
// identifiers, so it must be a plain name without `::`.
#define NR_REGISTER(T, builder)                                                                        \
    static void nrRegister_##T(::nr::ClassBuilder<T>& builder);                                        \
    [[maybe_unused]] static const bool nrRegistered_##T = ::nr::registerClass<T>(#T, &nrRegister_##T); \
    static void nrRegister_##T(::nr::ClassBuilder<T>& builder)

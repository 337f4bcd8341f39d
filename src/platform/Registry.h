#pragma once
// The class registry: every component class is registered once under its exact name, with its fields
// (for scene files, scenarios and tests), its named operations (delayed calls, routines, button
// bindings, animation events) and its process-wide shared fields.
//
//   NR_REGISTER(Door, c) {
//       c.field("openAngle", &Door::openAngle);
//       c.op("Open", &Door::Open);          // void Open(), or with one int/float/bool/text/ref argument
//       c.op("Swing", &Door::Swing);        // Routine Swing(): started by name
//       c.shared("count", &Door::count);    // static field, reset to its initial value per scenario
//       c.order(-10);                       // runs before order 0 in every phase
//   }

#include "platform/Component.h"
#include "platform/Routine.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace nr {

class ClassInfo;
struct Remapper;

/// The argument of an operation call: none, int, real, bool, text, an object or a component.
struct OpArg {
    std::variant<std::monostate, int, float, bool, std::string, SceneObject*, Component*> v;
    OpArg() = default;
    template <class T>
    OpArg(T x) : v(std::move(x)) {}
    OpArg(const char* s) : v(std::string(s)) {}
    OpArg(double d) : v(float(d)) {}
    bool empty() const { return v.index() == 0; }
    std::string describe() const;
};

enum class ArgKind { None, Int, Float, Bool, Text, Object, Component };

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::type_index argType = typeid(void);  // the component type for ArgKind::Component
    bool routine = false;
    std::function<void(Component*, const OpArg&)> call;
    std::function<Routine(Component*, const OpArg&)> start;
    const ClassInfo* argClass() const;
};

/// Scene-file loading services that field loaders need: references resolve after the whole file is read.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    /// Refuses the file with a message naming the current object and field.
    [[noreturn]] virtual void fail(const std::string& message) = 0;
    virtual void objectRef(const nlohmann::json& v, std::function<void(SceneObject*)> set) = 0;
    virtual void componentRef(const nlohmann::json& v, const ClassInfo& cls,
                              std::function<void(Component*)> set) = 0;
    /// The object whose components are being loaded (a button binding can pass itself).
    virtual SceneObject* currentObject() = 0;
    /// Appends "[i]" or ".name" to the field path used in messages.
    virtual void pushPath(const std::string& part) = 0;
    virtual void popPath() = 0;
};

enum class FieldKind { Int, Float, Bool, Text, Vec2, Vec3, Color, Object, ComponentRef, Custom };

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Custom;
    bool list = false;
    std::type_index refType = typeid(void);  // component type of a ComponentRef field
    std::function<void(Component*, const nlohmann::json&, LoadContext&)> load;
    /// Text of the value (or of element `index` of a list); nullopt when it has no text form.
    std::function<std::optional<std::string>(const Component*, int index)> text;
    /// Sets the value (or element) from text; false when the text does not fit the type.
    std::function<bool(Component*, int index, std::string_view)> setText;
    /// Number of elements of a list field; -1 for a single value.
    std::function<int(const Component*)> size;
    /// For object and component references: the object referred to (element `index` of a list).
    std::function<SceneObject*(const Component*, int index)> object;
    /// Copies the value from one component to another of the same class (instantiation).
    std::function<void(Component* dst, const Component* src)> copy;
    /// Points references into a copied subtree at the copies (instantiation).
    std::function<void(Component*, const Remapper&)> remap;
};

/// Maps objects and components of an original subtree to their copies; others map to themselves.
struct Remapper {
    std::function<SceneObject*(SceneObject*)> object;
    std::function<Component*(Component*)> component;
};

/// After a tree was copied (pairs of original and copy): points every reference field of the copied
/// components that named something inside the original at its copy; references outside stay.
void remapCopiedReferences(const std::vector<std::pair<const SceneObject*, SceneObject*>>& objects,
                           const std::vector<std::pair<const Component*, Component*>>& components);

/// A process-wide shared field (class-level), kept across scene loads.
struct SharedFieldInfo {
    std::string name;
    std::function<std::optional<std::string>()> text;
    std::function<bool(std::string_view)> setText;
    std::function<void()> reset;
};

enum PhaseBit : uint8_t {
    kPhaseUpdate = 1,
    kPhaseLate = 2,
    kPhaseFixed = 4,
    kPhaseGui = 8,
};

class ClassInfo {
  public:
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    const ClassInfo* base = nullptr;
    int order = 0;
    bool orderSet = false;
    uint8_t phases = 0;  // lifecycle phases the class overrides
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component*)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<SharedFieldInfo> shared;

    /// Field by name, searching base classes too.
    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    const SharedFieldInfo* sharedField(std::string_view n) const;
    /// Every field, base classes first.
    std::vector<const FieldInfo*> allFields() const;
    bool derivesFrom(const ClassInfo& other) const;
};

class Registry {
  public:
    /// The registry, built on first use from every class registration of the program.
    static Registry& get();

    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index t) const;
    template <class T>
    const ClassInfo& of() const {
        const ClassInfo* c = find(std::type_index(typeid(T)));
        if (!c) missing(typeid(T).name());
        return *c;
    }
    const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }
    /// Sets every shared field of every class back to its initial value (a fresh launch).
    void resetSharedFields() const;

    using Builder = void (*)(ClassInfo&);
    static bool enqueue(Builder b);

  private:
    Registry();
    [[noreturn]] static void missing(const char* type);
    std::vector<std::unique_ptr<ClassInfo>> classes_;
};

// ---------------------------------------------------------------------------------------------------
// Field traits: how a value type is read from a scene file and shown as text. Specialise for new types.

template <class T, class Enable = void>
struct FieldTraits;

void fieldLoadInt(int& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadFloat(float& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadBool(bool& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadText(std::string& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadVec2(Vec2& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadVec3(Vec3& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadColor(Color& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadObject(SceneObject*& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadComponent(const ClassInfo& cls, std::function<void(Component*)> set, const nlohmann::json& j,
                        LoadContext& ctx);
std::string formatFloat(float f);
std::optional<int> parseInt(std::string_view s);
/// The JSON value as an int: a whole number within int's range (3 and 3.0 alike), else nullopt.
std::optional<int> jsonInt(const nlohmann::json& j);
std::optional<float> parseFloat(std::string_view s);
std::optional<bool> parseBool(std::string_view s);
bool jsonIsArray(const nlohmann::json& j);
size_t jsonSize(const nlohmann::json& j);
const nlohmann::json& jsonAt(const nlohmann::json& j, size_t i);

template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static void load(int& v, const nlohmann::json& j, LoadContext& c) { fieldLoadInt(v, j, c); }
    static std::optional<std::string> text(const int& v) { return std::to_string(v); }
    static bool setText(int& v, std::string_view s) {
        auto p = parseInt(s);
        if (p) v = *p;
        return bool(p);
    }
};
template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static void load(float& v, const nlohmann::json& j, LoadContext& c) { fieldLoadFloat(v, j, c); }
    static std::optional<std::string> text(const float& v) { return formatFloat(v); }
    static bool setText(float& v, std::string_view s) {
        auto p = parseFloat(s);
        if (p) v = *p;
        return bool(p);
    }
};
template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static void load(bool& v, const nlohmann::json& j, LoadContext& c) { fieldLoadBool(v, j, c); }
    static std::optional<std::string> text(const bool& v) { return v ? "true" : "false"; }
    static bool setText(bool& v, std::string_view s) {
        auto p = parseBool(s);
        if (p) v = *p;
        return bool(p);
    }
};
template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::Text;
    static void load(std::string& v, const nlohmann::json& j, LoadContext& c) { fieldLoadText(v, j, c); }
    static std::optional<std::string> text(const std::string& v) { return v; }
    static bool setText(std::string& v, std::string_view s) {
        v = std::string(s);
        return true;
    }
};
template <>
struct FieldTraits<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
    static void load(Vec2& v, const nlohmann::json& j, LoadContext& c) { fieldLoadVec2(v, j, c); }
    static std::optional<std::string> text(const Vec2& v) {
        return formatFloat(v.x) + " " + formatFloat(v.y);
    }
    static bool setText(Vec2&, std::string_view) { return false; }
};
template <>
struct FieldTraits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static void load(Vec3& v, const nlohmann::json& j, LoadContext& c) { fieldLoadVec3(v, j, c); }
    static std::optional<std::string> text(const Vec3& v) {
        return formatFloat(v.x) + " " + formatFloat(v.y) + " " + formatFloat(v.z);
    }
    static bool setText(Vec3&, std::string_view) { return false; }
};
template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static void load(Color& v, const nlohmann::json& j, LoadContext& c) { fieldLoadColor(v, j, c); }
    static std::optional<std::string> text(const Color& v) {
        return formatFloat(v.r) + " " + formatFloat(v.g) + " " + formatFloat(v.b) + " " + formatFloat(v.a);
    }
    static bool setText(Color&, std::string_view) { return false; }
};
template <>
struct FieldTraits<SceneObject*> {
    static constexpr FieldKind kind = FieldKind::Object;
    static void load(SceneObject*& v, const nlohmann::json& j, LoadContext& c) { fieldLoadObject(v, j, c); }
    static std::optional<std::string> text(SceneObject* const& v) {
        return v && !v->destroyed() ? v->name() : std::string("null");
    }
    static bool setText(SceneObject*&, std::string_view) { return false; }
    static SceneObject* object(SceneObject* const& v) { return v && !v->destroyed() ? v : nullptr; }
    static void remap(SceneObject*& v, const Remapper& r) { v = r.object(v); }
};
template <class U>
struct FieldTraits<U*, std::enable_if_t<std::is_base_of_v<Component, U>>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static void load(U*& v, const nlohmann::json& j, LoadContext& c) {
        fieldLoadComponent(
            Registry::get().of<U>(), [&v](Component* x) { v = static_cast<U*>(x); }, j, c);
    }
    static std::optional<std::string> text(U* const& v) {
        return v && !v->destroyed() ? v->object()->name() : std::string("null");
    }
    static bool setText(U*&, std::string_view) { return false; }
    static SceneObject* object(U* const& v) { return v && !v->destroyed() ? v->object() : nullptr; }
    static void remap(U*& v, const Remapper& r) { v = static_cast<U*>(r.component(v)); }
};

template <class T>
concept HasObjectTrait = requires(const T& v) {
    FieldTraits<T>::object(v);
};
template <class T>
concept HasRemapTrait = requires(T& v, const Remapper& r) {
    FieldTraits<T>::remap(v, r);
};
template <class T>
concept HasTypeTrait = requires {
    FieldTraits<T>::kind;
};

// ---------------------------------------------------------------------------------------------------

template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& ci) : ci_(ci) {}

    /// Execution order within every phase (lower first; default 0).
    ClassBuilder& order(int o) {
        ci_.order = o;
        ci_.orderSet = true;
        return *this;
    }
    /// Inherits the fields and operations registered for a base class.
    template <class B>
    ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        ci_.baseType = typeid(B);
        return *this;
    }

    template <class M>
    ClassBuilder& field(const char* name, M T::*member) {
        FieldInfo f;
        f.name = name;
        if constexpr (requires { typename M::value_type; } && !std::is_same_v<M, std::string>) {
            using E = typename M::value_type;
            using Tr = FieldTraits<E>;
            f.kind = Tr::kind;
            f.list = true;
            if constexpr (Tr::kind == FieldKind::ComponentRef) f.refType = typeid(std::remove_pointer_t<E>);
            f.load = [member](Component* c, const nlohmann::json& j, LoadContext& ctx) {
                auto& vec = static_cast<T*>(c)->*member;
                if (!jsonIsArray(j)) ctx.fail("expected a list");
                vec.clear();
                vec.resize(jsonSize(j));
                for (size_t i = 0; i < vec.size(); ++i) {
                    ctx.pushPath("[" + std::to_string(i) + "]");
                    E& slot = vec[i];
                    Tr::load(slot, jsonAt(j, i), ctx);
                    ctx.popPath();
                }
            };
            f.size = [member](const Component* c) { return int((static_cast<const T*>(c)->*member).size()); };
            f.text = [member](const Component* c, int i) -> std::optional<std::string> {
                auto& vec = static_cast<const T*>(c)->*member;
                if (i < 0 || size_t(i) >= vec.size()) return std::nullopt;
                return Tr::text(vec[size_t(i)]);
            };
            f.setText = [member](Component* c, int i, std::string_view s) {
                auto& vec = static_cast<T*>(c)->*member;
                if (i < 0 || size_t(i) >= vec.size()) return false;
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
        if constexpr (std::is_copy_assignable_v<M>) {
            f.copy = [member](Component* d, const Component* s) {
                static_cast<T*>(d)->*member = static_cast<const T*>(s)->*member;
            };
        }
        ci_.fields.push_back(std::move(f));
        return *this;
    }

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
        V initial = *var;
        s.reset = [var, initial] { *var = initial; };
        if constexpr (HasTypeTrait<V>) {
            s.text = [var]() -> std::optional<std::string> { return FieldTraits<V>::text(*var); };
            s.setText = [var](std::string_view t) { return FieldTraits<V>::setText(*var, t); };
        } else {
            s.text = [] { return std::optional<std::string>(); };
            s.setText = [](std::string_view) { return false; };
        }
        ci_.shared.push_back(std::move(s));
        return *this;
    }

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
    static const char* sName = name;
    static void (*sFn)(ClassBuilder<T>&) = fn;
    return Registry::enqueue([](ClassInfo& ci) {
        ci.name = sName;
        ci.type = typeid(T);
        if constexpr (!std::is_abstract_v<T>) ci.create = [] { return std::unique_ptr<Component>(new T()); };
        ci.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        uint8_t ph = 0;
        if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) ph |= kPhaseUpdate;
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) ph |= kPhaseLate;
        if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) ph |= kPhaseFixed;
        if constexpr (!std::is_same_v<decltype(&T::onGUI), void (Component::*)()>) ph |= kPhaseGui;
        ci.phases = ph;
        ClassBuilder<T> b(ci);
        sFn(b);
    });
}

template <class T>
T* SceneObject::addComponent() {
    return static_cast<T*>(addComponent(Registry::get().of<T>()));
}

}  // namespace nr

#define NR_REGISTER(T, builder)                                                                        \
    static void nrRegister_##T(::nr::ClassBuilder<T>& builder);                                        \
    [[maybe_unused]] static const bool nrRegistered_##T = ::nr::registerClass<T>(#T, &nrRegister_##T); \
    static void nrRegister_##T(::nr::ClassBuilder<T>& builder)

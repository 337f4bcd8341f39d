#pragma once
// The class registry's runtime model: every component class under its exact name, with its fields
// (for scene files, scenarios and tests), its named operations (delayed calls, routines, button
// bindings, animation events) and its process-wide shared fields. Classes register through
// scene/ClassBuilder.h; values are read and shown through scene/FieldTraits.h.

#include "platform/scene/SceneObject.h"
#include "platform/time/Routine.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace nr {

class Component;
class LoadContext;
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
    /// Every field, base classes' too, that holds object or component references (it has a remap).
    std::vector<const FieldInfo*> references;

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

template <class T>
T* SceneObject::addComponent() {
    return static_cast<T*>(addComponent(Registry::get().of<T>()));
}

}  // namespace nr

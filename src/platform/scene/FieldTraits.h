/*
 * Ties each field type to one set of static functions: kind tags it, load reads it from JSON, text
 * shows it and setText parses it. The pointer specialisations add object and remap, which the
 * concepts at the end detect at compile time, so generic code can tell references from plain
 * values. The bodies stay thin and leave the real work to the non-template functions declared
 * first.
 */
#pragma once
// The field-value codec: how each value type of a field is read from a scene file and shown as or set
// from text (scenarios, tests, the settings of a component). Specialise FieldTraits for new types.

#include "platform/content/LoadContext.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"

#include <optional>
#include <string>
#include <string_view>

namespace nr {

// The loaders from here to fieldLoadColor share one contract: v takes the converted value when the
// JSON fits, and ctx.fail is called when it does not.
void fieldLoadInt(int& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadFloat(float& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadBool(bool& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadText(std::string& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadVec2(Vec2& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadVec3(Vec3& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadColor(Color& v, const nlohmann::json& j, LoadContext& ctx);
void fieldLoadObject(SceneObject*& v, const nlohmann::json& j, LoadContext& ctx);
// Takes a setter instead of a reference because a U* field cannot bind to a Component*&; the
// caller's lambda does the cast.
void fieldLoadComponent(const ClassInfo& cls, std::function<void(Component*)> set, const nlohmann::json& j,
                        LoadContext& ctx);
std::string formatFloat(float f);
std::optional<int> parseInt(std::string_view s);
/// The JSON value as an int: a whole number within int's range (3 and 3.0 alike), else nullopt.
std::optional<int> jsonInt(const nlohmann::json& j);
std::optional<float> parseFloat(std::string_view s);
std::optional<bool> parseBool(std::string_view s);
// With jsonSize and jsonAt, this lets a template walk a JSON list while the json type is only
// forward declared.
bool jsonIsArray(const nlohmann::json& j);
/// The value as a message shows it: at most 40 characters, a large list or object by its size alone.
std::string jsonShown(const nlohmann::json& j);
// Check jsonIsArray first: nlohmann gives 1 for a single number or text and 0 for null, so the
// size alone does not prove a list.
size_t jsonSize(const nlohmann::json& j);
// The reference points into j and lives no longer than it does. An index at or past the size makes
// nlohmann's at throw.
const nlohmann::json& jsonAt(const nlohmann::json& j, size_t i);

template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static void load(int& v, const nlohmann::json& j, LoadContext& c) { fieldLoadInt(v, j, c); }
    static std::optional<std::string> text(const int& v) { return std::to_string(v); }
    // A text that does not parse returns false and leaves v as it was; the float and bool versions
    // below do the same.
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
    // Any text fits, the empty one included, so this cannot refuse.
    static bool setText(std::string& v, std::string_view s) {
        v = std::string(s);
        return true;
    }
};
template <>
struct FieldTraits<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
    static void load(Vec2& v, const nlohmann::json& j, LoadContext& c) { fieldLoadVec2(v, j, c); }
    // One way only: (1, 2.5) shows as "1 2.5", but setText refuses whatever it is given. Vec3 and
    // Color follow the same pattern.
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
    // Reads destroyed() through the pointer, so a destroyed object shows as null only while its
    // memory still exists; the pointer has to be cleared before the object is freed.
    static std::optional<std::string> text(SceneObject* const& v) {
        return v && !v->destroyed() ? v->name() : std::string("null");
    }
    static bool setText(SceneObject*&, std::string_view) { return false; }
    // Makes the same test as text, so a caller is not handed an object that is already destroyed.
    static SceneObject* object(SceneObject* const& v) { return v && !v->destroyed() ? v : nullptr; }
    // Passes the pointer on even when it is null or names a destroyed object: the remapper decides
    // whether it becomes a copy, stays or turns null.
    static void remap(SceneObject*& v, const Remapper& r) { v = r.object(v); }
};
// Matches a pointer to Component or to a class derived from it. U must be a complete type where
// this is used, because is_base_of has to see its bases.
template <class U>
struct FieldTraits<U*, std::enable_if_t<std::is_base_of_v<Component, U>>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static void load(U*& v, const nlohmann::json& j, LoadContext& c) {
        // of<U>() aborts when U is not registered. The static_cast checks nothing at run time, so
        // the component handed to the lambda must really be a U.
        fieldLoadComponent(
            Registry::get().of<U>(), [&v](Component* x) { v = static_cast<U*>(x); }, j, c);
    }
    static std::optional<std::string> text(U* const& v) {
        // Shows the name of the object that carries the component, not the component's class.
        return v && !v->destroyed() ? v->object()->name() : std::string("null");
    }
    static bool setText(U*&, std::string_view) { return false; }
    static SceneObject* object(U* const& v) { return v && !v->destroyed() ? v->object() : nullptr; }
    // The cast holds as long as the remapper gives back v itself, a copy of the same class or
    // null.
    static void remap(U*& v, const Remapper& r) { v = static_cast<U*>(r.component(v)); }
};

// Met by the object and component pointers above, not by the plain value types.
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

}  // namespace nr

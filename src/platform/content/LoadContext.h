#pragma once
// What a field loader may ask of the file it reads: refuse it with a message naming where, resolve
// references once the whole file is read, and keep the path of the value being read.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace nr {

class SceneObject;
class Component;
class ClassInfo;

/// How a value type is read from a content file and shown as text (scene/FieldTraits.h holds the
/// specialisations of the engine's types; specialise it for new ones).
template <class T, class Enable = void>
struct FieldTraits;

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

}  // namespace nr

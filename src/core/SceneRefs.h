#pragma once
// Guards for the references and lists a behaviour gets from its scene. A missing reference or an
// index past a list is scene data the behaviour cannot act on: it logs one console error naming the
// behaviour, its object, the field and the index, and the caller skips that step.

#include "platform/scene/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace nr {

/// "Class on 'Path/To/Object'", for console lines.
std::string describe(const Component& owner);

/// Logs "<owner>: <field> is missing" (or the index form when index >= 0).
void reportMissing(const Component& owner, std::string_view field, int index = -1);

/// True when the object exists and is not destroyed.
inline bool alive(const SceneObject* o) {
    return o && !o->destroyed();
}

/// The reference, or nullptr after one console error when it is not set or was destroyed.
template <class T>
T* required(T* ref, const Component& owner, std::string_view field) {
    bool ok = ref && !ref->destroyed();
    if (!ok) reportMissing(owner, field);
    return ok ? ref : nullptr;
}

/// Element `index` of the list, or nullptr after one console error when the index is past the list or
/// the element is not set.
SceneObject* elementAt(const std::vector<SceneObject*>& list, int index, const Component& owner,
                       std::string_view field);

/// Child `index` of `parent` (reached as `field`), or nullptr after one console error.
SceneObject* childAt(SceneObject* parent, int index, const Component& owner, std::string_view field);
/// Direct child named `name` of `parent` (reached as `field`), or nullptr after one console error.
SceneObject* childNamed(SceneObject* parent, std::string_view name, const Component& owner,
                        std::string_view field);

/// Activates or deactivates the object when it is there; logs the error otherwise.
void setActiveRef(SceneObject* o, bool active, const Component& owner, std::string_view field);
/// Same for element `index` of a list.
void setActiveAt(const std::vector<SceneObject*>& list, int index, bool active, const Component& owner,
                 std::string_view field);

/// A stored index (a settings key or a selection) brought into a list of `size` elements: values
/// outside 0..size-1 are clamped with one console warning naming where the value came from. -1, with
/// an error, when the list is empty.
int clampStoredIndex(int value, int size, const Component& owner, std::string_view field,
                     std::string_view source);

}  // namespace nr

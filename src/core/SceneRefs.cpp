/*
 * Checks references and indexes, writes a console line for the bad ones and returns null or -1 so
 * that the caller can skip its step. elementAt, childAt and childNamed hand out live objects only,
 * and the setActive helpers build on such checks. Each line logged here opens with
 * describe(owner).
 */
#include "core/SceneRefs.h"

#include "platform/services/Console.h"

#include <algorithm>

namespace nr {

std::string describe(const Component& owner) {
    SceneObject* o = owner.object();
    return owner.className() + " on '" + (o ? o->path() : std::string()) + "'";
}

void reportMissing(const Component& owner, std::string_view field, int index) {
    if (index >= 0)
        logError("{}: {}[{}] is not set", describe(owner), field, index);
    else
        logError("{}: {} is not set", describe(owner), field);
}

SceneObject* elementAt(const std::vector<SceneObject*>& list, int index, const Component& owner,
                       std::string_view field) {
    // The negative test comes first, so the cast to size_t only sees values it can hold. Index 3
    // in a list of 3 is already past the end.
    if (index < 0 || size_t(index) >= list.size()) {
        logError("{}: {}[{}] is past the list ({} elements)", describe(owner), field, index, list.size());
        return nullptr;
    }
    SceneObject* o = list[size_t(index)];
    if (!alive(o)) {
        reportMissing(owner, field, index);
        return nullptr;
    }
    return o;
}

SceneObject* childAt(SceneObject* parent, int index, const Component& owner, std::string_view field) {
    // A null parent returns without a line of its own, so a parent obtained through required or
    // elementAt, which log their failure, is reported once.
    if (!parent) return nullptr;
    SceneObject* c = parent->child(index);
    if (!alive(c)) {
        logError("{}: {} ({}) has no child at position {} ({} children)", describe(owner), field,
                 parent->name(), index, parent->childCount());
        return nullptr;
    }
    return c;
}

SceneObject* childNamed(SceneObject* parent, std::string_view name, const Component& owner,
                        std::string_view field) {
    if (!parent) return nullptr;
    SceneObject* c = parent->findChild(name);
    if (!alive(c)) {
        logError("{}: {} ({}) has no child named \"{}\"", describe(owner), field, parent->name(), name);
        return nullptr;
    }
    return c;
}

void setActiveRef(SceneObject* o, bool active, const Component& owner, std::string_view field) {
    if (SceneObject* x = required(o, owner, field)) x->setActive(active);
}

void setActiveAt(const std::vector<SceneObject*>& list, int index, bool active, const Component& owner,
                 std::string_view field) {
    if (SceneObject* x = elementAt(list, index, owner, field)) x->setActive(active);
}

int clampStoredIndex(int value, int size, const Component& owner, std::string_view field,
                     std::string_view source) {
    // Must come before std::clamp, whose behaviour is undefined when the upper bound, here size -
    // 1, is below the lower.
    if (size <= 0) {
        logError("{}: {} is empty, so {} {} selects nothing", describe(owner), field, source, value);
        return -1;
    }
    // With size 10, a value of 12 becomes 9 and -3 becomes 0. The stored value is not rewritten,
    // so each call with it warns again.
    int clamped = std::clamp(value, 0, size - 1);
    if (clamped != value)
        logWarning("{}: {} {} is outside {} ({} elements); using {}", describe(owner), source, value, field,
                   size, clamped);
    return clamped;
}

}  // namespace nr

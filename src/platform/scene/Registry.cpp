/*
 * Builds the table of component classes once and answers lookups in it. Builder functions wait in
 * a queue until the first Registry::get, whose constructor runs them, links each class to its base
 * and passes phases and references down the chain. Later lookups by member name walk from a class
 * to its bases. The queue is read only in that constructor, so a builder enqueued afterwards has
 * no effect.
 */
#include "platform/scene/Registry.h"
#include "platform/scene/FieldTraits.h"

#include "platform/services/Console.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace nr {

using nlohmann::json;

namespace {
// A function-local static is created on first call, so static initialisers in other source files
// can enqueue in any order.
std::vector<Registry::Builder>& pendingBuilders() {
    static std::vector<Registry::Builder> b;
    return b;
}
}  // namespace

// The returned true lets the initialiser of a static variable make this call.
bool Registry::enqueue(Builder b) {
    pendingBuilders().push_back(b);
    return true;
}

// All classes are built before any base is looked up, since a derived class may be queued ahead of
// its base. Each ClassInfo sits behind a unique_ptr, so its address stays the same while classes_
// grows.
Registry::Registry() {
    for (Builder b : pendingBuilders()) {
        auto ci = std::make_unique<ClassInfo>();
        b(*ci);
        classes_.push_back(std::move(ci));
    }
    for (auto& c : classes_) {
        // A baseType of void marks a class without a registered base; its base stays null and ends
        // the walks up the chain.
        if (c->baseType == std::type_index(typeid(void))) continue;
        c->base = find(c->baseType);
        if (!c->base) logError("registry: base class of '{}' is not registered", c->name);
    }
    // A class without an order of its own inherits its base's.
    for (auto& c : classes_) {
        for (const ClassInfo* b = c->base; b && !c->orderSet; b = b->base)
            if (b->orderSet) c->order = b->order;
    }
    // Phases of a base apply to the derived class too.
    for (auto& c : classes_)
        for (const ClassInfo* b = c->base; b; b = b->base) c->phases |= b->phases;
    // Needs the base links, because allFields follows them. The stored pointers lead into the
    // fields vectors, so no field may be added to a class after this.
    for (auto& c : classes_)
        for (const FieldInfo* f : c->allFields())
            if (f->remap) c->references.push_back(f);
}

// Builders run while r is still being initialised, so none of them may call get() itself.
Registry& Registry::get() {
    static Registry r;
    return r;
}

const ClassInfo* Registry::find(std::string_view name) const {
    for (auto& c : classes_)
        if (c->name == name) return c.get();
    return nullptr;
}

const ClassInfo* Registry::find(std::type_index t) const {
    for (auto& c : classes_)
        if (c->type == t) return c.get();
    return nullptr;
}

// Ends the program because of<T>() returns a reference and has no way to report a missing class.
void Registry::missing(const char* type) {
    logError("registry: class {} is not registered", type);
    std::abort();
}

void Registry::resetSharedFields() const {
    for (auto& c : classes_)
        for (auto& s : c->shared) s.reset();
}

// The class itself is searched before its bases, so a derived field hides a base field of the same
// name. op and sharedField search the same way.
const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (auto& f : c->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::op(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (auto& o : c->ops)
            if (o.name == n) return &o;
    return nullptr;
}

const SharedFieldInfo* ClassInfo::sharedField(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (auto& s : c->shared)
            if (s.name == n) return &s;
    return nullptr;
}

std::vector<const FieldInfo*> ClassInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    if (base) out = base->allFields();
    for (auto& f : fields) out.push_back(&f);
    return out;
}

// A class counts as deriving from itself. Comparing addresses is enough, as lookups hand out the
// registry's own ClassInfo.
bool ClassInfo::derivesFrom(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

// Null for an operation without a component argument, and also when the argument's type is not
// registered.
const ClassInfo* OpInfo::argClass() const {
    return arg == ArgKind::Component ? Registry::get().find(argType) : nullptr;
}

std::string OpArg::describe() const {
    struct V {
        std::string operator()(std::monostate) const { return "(none)"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return formatFloat(f); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        // The quotes keep the text "5" apart from the number 5.
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(SceneObject* o) const { return o ? o->path() : "null"; }
        std::string operator()(Component* c) const {
            return c ? c->className() + " on " + c->object()->path() : "null";
        }
    };
    return std::visit(V{}, v);
}

void remapCopiedReferences(const std::vector<std::pair<const SceneObject*, SceneObject*>>& objects,
                           const std::vector<std::pair<const Component*, Component*>>& components) {
    std::unordered_map<const SceneObject*, SceneObject*> objMap(objects.begin(), objects.end());
    std::unordered_map<const Component*, Component*> compMap(components.begin(), components.end());
    Remapper r;
    r.object = [&objMap](SceneObject* o) -> SceneObject* {
        // A miss returns the pointer unchanged, which also keeps null as null.
        auto it = objMap.find(o);
        return it == objMap.end() ? o : it->second;
    };
    r.component = [&compMap](Component* c) -> Component* {
        auto it = compMap.find(c);
        return it == compMap.end() ? c : it->second;
    };
    // Walks the copies only, so the originals keep their references. At this point a copied field
    // still names the original target.
    for (auto& [src, dst] : components)
        for (const FieldInfo* f : dst->classInfo().allFields())
            if (f->remap) f->remap(dst, r);
}

}  // namespace nr

/*
 * Turns the text of a path into a head and a list of steps, then walks the live object tree to the
 * single object they name. Parsing needs no engine, so a parsed path can be resolved again as the
 * scene changes. Resolving finds the head's object first and applies each step to the object that
 * the step before it left. Where nothing or several objects match, one shared helper throws, so
 * the caller never gets a null or a guess between candidates. Objects marked destroyed are passed
 * over while candidates are gathered.
 */
#include "platform/scenario/ScenarioPath.h"

#include "platform/Engine.h"
#include "platform/scenario/ScenarioError.h"
#include "platform/scene/Component.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <charconv>

namespace nr {

namespace {

// Returns -1 for anything that is not a plain number. The digit test comes first because
// from_chars would accept a minus sign; it then reports overflow, which also gives -1. So "007" is
// 7, while "", "-1" and a number too large for int all fail.
int parseIndex(std::string_view s) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    int v = -1;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() ? v : -1;
}

// Adds a parent before its children. A destroyed object ends the walk there, so its whole subtree
// is left out, even children not marked themselves.
void collect(SceneObject* o, std::vector<SceneObject*>& out) {
    if (o->destroyed()) return;
    out.push_back(o);
    for (SceneObject* c : o->children()) collect(c, out);
}

// Every live object of the active scene and of the persistent set, in scene order. Templates are not
// in the live tree, so they are never found.
std::vector<SceneObject*> liveObjects(Engine& engine) {
    std::vector<SceneObject*> out;
    for (Scene* s : {&engine.scene(), &engine.persistentScene()})
        for (SceneObject* r : s->roots()) collect(r, out);
    // The walk gives one scene after the other; sorting by sequence merges both into one order.
    // The N of @TYPE[N] counts in this order, so changing it would make existing paths name other
    // objects.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->sequence() < b->sequence(); });
    return out;
}

// The top-level part of liveObjects, in the same order. It serves paths whose first name must be a
// root.
std::vector<SceneObject*> liveRoots(Engine& engine) {
    std::vector<SceneObject*> out;
    for (Scene* s : {&engine.scene(), &engine.persistentScene()})
        for (SceneObject* r : s->roots())
            if (!r->destroyed()) out.push_back(r);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->sequence() < b->sequence(); });
    return out;
}

// Joins quoted paths for messages and cuts long lists: 11 objects give 8 paths and " and 3 more".
std::string listOf(const std::vector<SceneObject*>& objs) {
    constexpr size_t kShown = 8;
    std::string s;
    for (size_t i = 0; i < objs.size() && i < kShown; ++i) {
        if (i) s += ", ";
        s += "\"" + objs[i]->path() + "\"";
    }
    if (objs.size() > kShown) s += " and " + std::to_string(objs.size() - kShown) + " more";
    return s;
}

// Tests what lies below `o`, not `o` itself. The search goes on below a match, so an object and
// its own descendant of the same name both count and make the path ambiguous.
void descendantsNamed(const SceneObject* o, std::string_view name, std::vector<SceneObject*>& out) {
    for (SceneObject* c : o->children()) {
        if (c->destroyed()) continue;
        if (c->name() == name) out.push_back(c);
        descendantsNamed(c, name, out);
    }
}

}  // namespace

// All before the first '/' is the head, the rest is steps. "@Door[2].target/#0//Knob" becomes
// class Door, type index 2, field target, then an Index step 0 and a Descendant step Knob.
ScenarioPath ScenarioPath::parse(std::string_view text) {
    ScenarioPath p;
    p.text_ = std::string(text);
    auto bad = [&](const std::string& why) -> ScenarioError {
        return ScenarioError("bad path \"" + p.text_ + "\": " + why);
    };
    if (text.empty()) throw bad("it is empty");
    size_t slash = text.find('/');
    std::string_view head = text.substr(0, slash);
    if (head.empty()) throw bad("it starts with '/' (a path starts with a root name, a name or @TYPE)");

    if (head[0] == '@') {
        p.head_ = Head::Type;
        size_t i = 1;
        // Expects `i` on the '[' and leaves it just past the ']'. In "@Door[2]" it starts at 5,
        // finds the bracket at 7, reads the one digit between and leaves `i` at 8.
        auto readIndex = [&](const char* what) {
            size_t close = head.find(']', i);
            if (close == std::string_view::npos) throw bad(std::string("'[' of ") + what + " is not closed");
            int n = parseIndex(head.substr(i + 1, close - i - 1));
            if (n < 0) throw bad(std::string("the index of ") + what + " must be a whole number from 0");
            i = close + 1;
            return n;
        };
        while (i < head.size() && head[i] != '[' && head[i] != '.') ++i;
        p.name_ = std::string(head.substr(1, i - 1));
        if (p.name_.empty()) throw bad("'@' must be followed by a class name");
        // Without brackets the index stays -1, which resolveHead takes as a request for the only
        // suitable carrier.
        if (i < head.size() && head[i] == '[') p.typeIndex_ = readIndex("@TYPE[N]");
        if (i < head.size() && head[i] == '.') {
            // The scan for the field name also stops at ']', so a stray bracket is reported below
            // instead of becoming part of the name.
            size_t start = ++i;
            while (i < head.size() && head[i] != '[' && head[i] != '.' && head[i] != ']') ++i;
            p.field_ = std::string(head.substr(start, i - start));
            if (p.field_.empty()) throw bad("'.' must be followed by a field name");
            if (i < head.size() && head[i] == '[') p.fieldIndex_ = readIndex("@TYPE.FIELD[N]");
        }
        // A second field lands here: "@A.b.c" stops at ".c", because a path follows one reference
        // at most.
        if (i < head.size())
            throw bad("unexpected \"" + std::string(head.substr(i)) + "\" after \"" +
                      std::string(head.substr(0, i)) + "\"");
    } else {
        if (head[0] == '#') throw bad("\"" + std::string(head) + "\" needs an object before it (P/#N)");
        p.name_ = std::string(head);
        // The slash alone decides how the name is searched: "Door" may be anywhere, but in
        // "Door/Knob" and "Door//Knob" Door must be a root.
        p.head_ = slash == std::string_view::npos ? Head::Anywhere : Head::Root;
    }

    // Each pass starts with `i` on a '/' and ends on the next one or at npos. A path without a
    // slash skips the loop.
    size_t i = slash;
    while (i != std::string_view::npos && i < text.size()) {
        Step step;
        ++i;  // the '/'
        if (i < text.size() && text[i] == '/') {
            step.kind = StepKind::Descendant;
            ++i;
        }
        size_t next = text.find('/', i);
        std::string_view seg = text.substr(i, next == std::string_view::npos ? text.size() - i : next - i);
        // "A/" leaves nothing after the last slash, so `next` is npos. In "A///B" the third slash
        // is found at once, so the segment is empty but `next` is not npos.
        if (seg.empty())
            throw bad(next == std::string_view::npos ? "it ends with '/'"
                                                     : "it has more than two '/' in a row");
        if (seg[0] == '#' && step.kind == StepKind::Child) {
            step.kind = StepKind::Index;
            step.index = parseIndex(seg.substr(1));
            if (step.index < 0) throw bad("\"" + std::string(seg) + "\": #N needs a whole number from 0");
        } else if (seg[0] == '#') {
            throw bad("\"//" + std::string(seg) + "\": a descendant is named, not numbered");
        } else {
            step.name = std::string(seg);
        }
        p.steps_.push_back(std::move(step));
        i = next;
    }
    return p;
}

// `missing` picks the exception type, and with it whether wait-until tries again. Pass false for
// faults that no later frame can cure, or a wait would run its full time on a misspelt class.
void ScenarioPath::fail(const std::string& part, const std::string& why, bool missing) const {
    std::string msg = "path \"" + text_ + "\"";
    if (part != text_) msg += ", at \"" + part + "\"";
    msg += ": " + why;
    if (missing) throw ScenarioMissing(msg);
    throw ScenarioError(msg);
}

SceneObject* ScenarioPath::resolveHead(Engine& engine) const {
    if (head_ == Head::Anywhere || head_ == Head::Root) {
        const bool root = head_ == Head::Root;
        std::vector<SceneObject*> found;
        for (SceneObject* o : root ? liveRoots(engine) : liveObjects(engine))
            if (o->name() == name_) found.push_back(o);
        if (found.size() == 1) return found[0];
        if (found.empty()) {
            std::string why =
                std::string(root ? "no root object" : "no object") + " called \"" + name_ + "\"";
            // A name that exists but is no root is a likely slip, so the message lists where it
            // was found.
            if (root) {
                std::vector<SceneObject*> elsewhere;
                for (SceneObject* o : liveObjects(engine))
                    if (o->name() == name_) elsewhere.push_back(o);
                if (!elsewhere.empty()) why += " (objects of that name: " + listOf(elsewhere) + ")";
            }
            fail(name_, why);
        }
        fail(name_, std::to_string(found.size()) + " objects are called \"" + name_ + "\": " + listOf(found));
    }

    std::string part = "@" + name_;
    const ClassInfo* cls = Registry::get().find(name_);
    if (!cls) fail(part, "no class called \"" + name_ + "\"", false);
    std::vector<SceneObject*> carriers;
    for (SceneObject* o : liveObjects(engine))
        if (o->getComponent(*cls)) carriers.push_back(o);

    SceneObject* obj = nullptr;
    // An explicit index counts inactive carriers too: [0] is the first by sequence, whether it is
    // active or not.
    if (typeIndex_ >= 0) {
        part += "[" + std::to_string(typeIndex_) + "]";
        if (size_t(typeIndex_) >= carriers.size())
            fail(part, "only " + std::to_string(carriers.size()) + " objects carry " + name_);
        obj = carriers[size_t(typeIndex_)];
    } else if (carriers.size() == 1) {
        // A lone carrier is taken even when it is inactive. Activity matters only when there are
        // several.
        obj = carriers[0];
    } else if (carriers.empty()) {
        fail(part, "no object carries " + name_);
    } else {
        // Of three carriers with one active, that one is meant. With none or two active the path
        // stays ambiguous and fails.
        std::vector<SceneObject*> active;
        for (SceneObject* o : carriers)
            if (o->activeInHierarchy()) active.push_back(o);
        if (active.size() == 1) {
            obj = active[0];
        } else if (active.empty()) {
            fail(part, std::to_string(carriers.size()) + " objects carry " + name_ +
                           " and none is active: " + listOf(carriers));
        } else {
            fail(part,
                 std::to_string(active.size()) + " active objects carry " + name_ + ": " + listOf(active));
        }
    }
    if (field_.empty()) return obj;

    part += "." + field_;
    // Not null: `obj` comes from the carriers, which were chosen by this same getComponent call.
    Component* comp = obj->getComponent(*cls);
    const FieldInfo* f = comp->classInfo().field(field_);
    if (!f) fail(part, "class " + name_ + " has no field \"" + field_ + "\"", false);
    if (!f->object) fail(part, name_ + "." + field_ + " is not a reference to an object or component", false);
    // These two tests tie the index to the kind of field: a list must have one and a single field
    // must not. Past them, index 0 for a single field is just a placeholder.
    if (f->list && fieldIndex_ < 0)
        fail(part, name_ + "." + field_ + " is a list: name one element, " + name_ + "." + field_ + "[N]",
             false);
    if (!f->list && fieldIndex_ >= 0) fail(part, name_ + "." + field_ + " is not a list", false);
    int index = 0;
    if (f->list) {
        index = fieldIndex_;
        part += "[" + std::to_string(index) + "]";
        int n = f->size(comp);
        // A list may grow during play, so a short one counts as missing and wait-until can wait
        // for the element. A null reference below is treated the same way.
        if (index >= n)
            fail(part,
                 name_ + "." + field_ + " on \"" + obj->path() + "\" has " + std::to_string(n) + " elements");
    }
    SceneObject* target = f->object(comp, index);
    if (!target) fail(part, name_ + "." + field_ + " on \"" + obj->path() + "\" is null");
    return target;
}

SceneObject* ScenarioPath::resolve(Engine& engine) const {
    SceneObject* obj = resolveHead(engine);
    // `part` grows with each step, so a message shows how far the path got before it failed.
    std::string part = text_.substr(0, text_.find('/'));
    for (const Step& s : steps_) {
        switch (s.kind) {
            case StepKind::Index: {
                part += "/#" + std::to_string(s.index);
                SceneObject* c = obj->child(s.index);
                // A destroyed child at that index is a miss; the search does not move on to the
                // next live one.
                if (!c || c->destroyed())
                    fail(part,
                         "\"" + obj->path() + "\" has " + std::to_string(obj->childCount()) + " children");
                obj = c;
                break;
            }
            case StepKind::Child: {
                part += "/" + s.name;
                std::vector<SceneObject*> found;
                for (SceneObject* c : obj->children())
                    if (!c->destroyed() && c->name() == s.name) found.push_back(c);
                if (found.empty()) {
                    std::vector<SceneObject*> kids;
                    for (SceneObject* c : obj->children())
                        if (!c->destroyed()) kids.push_back(c);
                    fail(part, "\"" + obj->path() + "\" has no child called \"" + s.name + "\"" +
                                   (kids.empty() ? std::string(" (it has no children)")
                                                 : " (its children: " + listOf(kids) + ")"));
                }
                if (found.size() > 1)
                    fail(part, std::to_string(found.size()) + " children of \"" + obj->path() +
                                   "\" are called \"" + s.name + "\": " + listOf(found));
                obj = found[0];
                break;
            }
            case StepKind::Descendant: {
                part += "//" + s.name;
                std::vector<SceneObject*> found;
                // Looks at any depth, whereas a Child step looks at direct children only.
                descendantsNamed(obj, s.name, found);
                if (found.empty())
                    fail(part, "nothing under \"" + obj->path() + "\" is called \"" + s.name + "\"");
                if (found.size() > 1)
                    fail(part, std::to_string(found.size()) + " objects under \"" + obj->path() +
                                   "\" are called \"" + s.name + "\": " + listOf(found));
                obj = found[0];
                break;
            }
        }
    }
    return obj;
}

}  // namespace nr

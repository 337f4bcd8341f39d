/*
 * Turns scene JSON into objects and components in small timed steps, either in a new scene or, for
 * one prefab, in an existing scene. readFile() or parse() comes first and queues the root nodes;
 * step() then builds objects from a stack, resolves the references noted on the way, validates
 * components, runs generators and finishes. The stages share one Impl, whose "cur" members say
 * where work stands so that an error text can name file, object, component and field. The first
 * error ends the load, and take() hands over either the scene with its roots or that text.
 */
#include "platform/scene/SceneFile.h"

#include "platform/Engine.h"
#include "platform/content/ContentPath.h"
#include "platform/math/SplitMix64.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldTraits.h"
#include "platform/scene/Generator.h"
#include "platform/scene/Scene.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace nr {

using nlohmann::json;

// The loader marks the objects of a refused prefab destroyed, so nothing can reach them.
class SceneLoaderAccess {
  public:
    static void markDestroyed(SceneObject* o) { o->destroyed_ = true; }
};

namespace {

using Clock = std::chrono::steady_clock;

// Carries a finished message up to step(), parse() or loadPrefab(), which hand it to setFailed().
// It does not derive from std::exception, so it needs a handler of its own.
struct LoadError {
    std::string message;
};

const ClassInfo* findClass(std::string_view name) {
    // The registry never changes once built; a hash of its names keeps big files linear.
    static const std::unordered_map<std::string_view, const ClassInfo*> table = [] {
        // The keys are views of the names held by the ClassInfo objects, so the table stays valid
        // only while those objects live and keep their names.
        std::unordered_map<std::string_view, const ClassInfo*> t;
        for (auto& c : Registry::get().classes()) t.emplace(c->name, c.get());
        return t;
    }();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

std::string describe(const json& j) {
    return fmt::format("{} {}", j.type_name(), jsonShown(j));
}

// The deepest object tree a file may build, prefabs included: far above any real scene, far below
// what the walks over an object's subtree can survive.
constexpr int kMaxObjectDepth = 128;

// nlohmann's texts start with "[json.exception.parse_error.101] "; the rest reads well on its own.
std::string cleanJsonMessage(const char* what) {
    std::string s = what;
    // "[json.exception.type_error.302] type must be string" becomes "type must be string": the cut
    // starts two characters after the "]". A text without this prefix comes back unchanged.
    if (s.rfind("[json.exception.", 0) == 0) {
        size_t close = s.find("] ");
        if (close != std::string::npos) s = s.substr(close + 2);
    }
    return s;
}

// Where a finished object belongs, which place() acts on. Only the nodes queued by beginScene()
// and beginPrefab() are roots; everything below them is a Child, as is the inner node of a prefab
// instance.
enum class Role : uint8_t { Child, LiveRoot, TemplateRoot, PrefabRoot };

// Shares of the progress bar. Parsing and building take 0.25 + 0.65 = 0.90; progress() gives the
// remaining 0.10 to references and generators, 0.05 each.
constexpr float kParseShare = 0.25f;
constexpr float kBuildShare = 0.65f;

}  // namespace

// The whole state of one load. It serves as the context for field loaders as well as for
// generators, so their calls to fail(), objectRef() or create() land here and use the current
// position and the running generator.
struct SceneFile::Impl final : LoadContext, GeneratorContext {
    struct File {
        std::string label;
        json doc;
    };
    // What an id stands for. For a component's id both pointers are set, so an object reference to
    // that id gets the object holding the component.
    struct IdEntry {
        SceneObject* object;
        Component* component;  // null for an object's own id
    };
    // One namespace for ids and paths. Scope 0 belongs to the loaded file and each prefab instance
    // adds another, so two instances of one prefab can both hold the id "door" without a clash.
    struct Scope {
        std::unordered_map<std::string, IdEntry> ids;
        std::string prefab;    // empty for the file's own scope
        std::string rootName;  // a prefab's root as its file names it (paths inside the prefab start there)
        std::vector<SceneObject*> roots;
        std::unordered_multimap<std::string_view, SceneObject*> rootIndex;  // built on the first path
        // Index of the scope whose file holds this instance, or -1 for scope 0. buildInstance()
        // follows the chain to find a prefab that contains itself.
        int parent = -1;
    };
    // A node waiting to be built. The node pointer looks into the doc of an entry of files, so
    // that entry must stay in place until the stack is empty.
    struct Work {
        const json* node;
        SceneObject* parent;
        uint32_t scope;
        uint32_t file;
        uint32_t index;
        Role role;
    };
    // A reference read from a field but not yet looked up, as its target may come later in the
    // file. cls decides which setter is filled: setObject when it is null, setComponent otherwise.
    // The other members restore the position for an error message.
    struct Ref {
        std::string text;  // "#id" or "/A/B"
        uint32_t scope;
        uint32_t file;
        SceneObject* object;     // whose component holds the field (messages, currentObject)
        const ClassInfo* owner;  // that component's class (messages)
        std::string field;
        const ClassInfo* cls;  // null: an object reference
        std::function<void(SceneObject*)> setObject;
        std::function<void(Component*)> setComponent;
    };
    struct PendingGenerator {
        Generator* generator;
        uint32_t file;
    };
    // Stages run in this order, and step() may pass through several of them in one call. An error
    // leads to Failed, and both Done and Failed are final.
    enum class Stage { Parse, Build, Resolve, Generate, Finish, Done, Failed };

    Engine& engine;
    SceneLoadOptions options;
    std::string contentDir;
    // Set when the load makes its own scene, null when it builds into a scene of the caller. This
    // decides how setFailed() cleans up and whether step() may call goLive().
    std::unique_ptr<Scene> owned;
    Scene* scene = nullptr;
    // Number of objects the scene held before the load. setFailed() treats those from this index
    // on as made by this load, so nothing else may add or remove objects of a shared scene
    // meanwhile.
    size_t firstObject = 0;
    Stage stage = Stage::Parse;
    std::string error;

    // A deque because prefab files are added during the build: push_back leaves the existing
    // entries where they are, so the node pointers in the stack stay valid.
    std::deque<File> files;  // [0] is the scene file; prefab files follow
    std::unordered_map<std::string, uint32_t> prefabFiles;
    std::unordered_map<std::string, size_t> prefabCounts;
    std::deque<Scope> scopes;
    std::vector<Work> stack;
    std::vector<Ref> refs;
    std::vector<PendingGenerator> generators;
    struct PendingValidation {
        Component* component;
        uint32_t file;
    };
    std::vector<PendingValidation> validations;
    std::vector<SceneObject*> roots;
    SceneObject* prefabRoot = nullptr;
    // total starts at 1 so that progress() never divides by zero.
    size_t total = 1, built = 0, nextRef = 0, nextGenerator = 0;

    // Where the loader is, for messages.
    uint32_t curFile = 0;
    // Scope in which a reference read now will be looked up; objectRef() and componentRef() copy
    // it into the Ref.
    uint32_t curScope = 0;
    SceneObject* curObject = nullptr;
    const SceneObject* pendingParent = nullptr;  // an object not created yet: its parent and position
    std::string pendingName;
    std::string_view curClass;
    const ClassInfo* curOwner = nullptr;
    std::string field;
    // Lengths of field before each pushPath(), so that popPath() can cut it back.
    std::vector<size_t> fieldMarks;

    // The running generator.
    SceneObject* genSelf = nullptr;
    bool genStatic = false;
    SplitMix64 rng;

    // The content folder is taken from the load options, then from the engine, then from the
    // built-in default. With `into` given, the scene name and build index in the options are not
    // used.
    Impl(Engine& e, std::string label, SceneLoadOptions o, Scene* into) : engine(e), options(std::move(o)) {
        contentDir = options.contentDir;
        if (contentDir.empty()) contentDir = engine.options().contentDir;
        if (contentDir.empty()) contentDir = NR_SOURCE_CONTENT_DIR;
        if (into) {
            scene = into;
        } else {
            owned = std::make_unique<Scene>(engine, options.sceneName, options.buildIndex);
            scene = owned.get();
        }
        // Must be read before the first object is created, or a failed load would leave some of
        // its objects unmarked.
        firstObject = scene->allObjects().size();
        // Entry 0 of files and of scopes exists from the start, so where() and setFailed() have a
        // label to use even before parsing.
        files.push_back({std::move(label), json()});
        scopes.emplace_back();
    }

    // --- messages ------------------------------------------------------------------------------

    std::string where() const {
        // Goes from the outside in and leaves out what is not set. A fourth entry of "objects"
        // without a name in level.json gives: level.json: object 'objects[3]': an object needs a
        // "name".
        std::string s = files[curFile].label + ": ";
        if (curObject) {
            s += fmt::format("object '{}': ", curObject->path());
        } else if (!pendingName.empty()) {
            s +=
                fmt::format("object '{}{}': ", pendingParent ? pendingParent->path() + "/" : "", pendingName);
        }
        if (!curClass.empty()) s += fmt::format("component {}: ", curClass);
        if (!field.empty()) s += fmt::format("field '{}': ", field);
        return s;
    }

    // Does not return, and callers rely on that: buildInstance() uses *idx right after a check
    // that ends in fail().
    [[noreturn]] void fail(const std::string& message) override { throw LoadError{where() + message}; }

    // Ends the load and undoes its objects. An owned scene is deleted whole; in a shared scene the
    // new objects are marked destroyed. The queues are emptied first because they hold pointers to
    // those objects. The message must be complete by now, since where() reads the object that is
    // about to go.
    void setFailed(std::string message) {
        error = std::move(message);
        stage = Stage::Failed;
        stack.clear();
        refs.clear();
        generators.clear();
        roots.clear();
        if (owned) {
            owned.reset();
        } else {
            auto& all = scene->allObjects();
            for (size_t i = firstObject; i < all.size(); ++i) SceneLoaderAccess::markDestroyed(all[i].get());
        }
        scene = nullptr;
    }

    // --- LoadContext -----------------------------------------------------------------------------

    const std::string& refText(const json& v) {
        // A text needs its first sign and at least one character after it, so "#" and "/" alone
        // are refused here. resolve() relies on this when it reads text[0].
        if (!v.is_string())
            fail(fmt::format("expected a reference \"#id\", \"/path\" or null, found {}", describe(v)));
        const std::string& s = v.get_ref<const std::string&>();
        if (s.size() < 2 || (s[0] != '#' && s[0] != '/'))
            fail(fmt::format("expected a reference \"#id\", \"/path\" or null, found \"{}\"", s));
        return s;
    }

    // Null is applied at once; other references are queued for resolve(), when the whole tree
    // exists. Without a setter the value is only checked for its form, and its target is not
    // looked up.
    void objectRef(const json& v, std::function<void(SceneObject*)> set) override {
        if (v.is_null()) {
            if (set) set(nullptr);
            return;
        }
        const std::string& s = refText(v);
        if (!set) return;
        refs.push_back({s, curScope, curFile, curObject, curOwner, field, nullptr, std::move(set), {}});
    }

    void componentRef(const json& v, const ClassInfo& cls, std::function<void(Component*)> set) override {
        if (v.is_null()) {
            if (set) set(nullptr);
            return;
        }
        const std::string& s = refText(v);
        if (!set) return;
        // The same record as for an object, but with the wanted class, which makes resolve() look
        // for a component and call the second setter.
        refs.push_back({s, curScope, curFile, curObject, curOwner, field, &cls, {}, std::move(set)});
    }

    SceneObject* currentObject() override { return curObject; }

    void pushPath(const std::string& part) override {
        // With field "points", pushPath("[2]") gives "points[2]" and popPath() brings back
        // "points". Storing the length lets the parts have different sizes.
        fieldMarks.push_back(field.size());
        field += part;
    }
    void popPath() override {
        // Nothing to undo when the marks were cleared in between, as happens at the start of each
        // object and field.
        if (fieldMarks.empty()) return;
        field.resize(fieldMarks.back());
        fieldMarks.pop_back();
    }

    // --- GeneratorContext ------------------------------------------------------------------------

    uint32_t randomU32() override { return rng.nextU32(); }

    SceneObject* create(std::string name, SceneObject* parent) override {
        // Without a parent the new object goes under the generator's own object, so a generator
        // cannot add a root through this call.
        SceneObject* o = scene->createDetached(std::move(name), parent ? parent : genSelf);
        if (genStatic) o->setStatic(true);
        return o;
    }

    SceneObject* copy(const SceneObject& original, SceneObject* parent) override {
        // Copying an object into itself or below itself would copy its own growing child list for ever.
        for (const SceneObject* p = parent ? parent : genSelf; p; p = p->parent())
            if (p == &original)
                fail(
                    fmt::format("cannot copy '{}' into '{}': a template cannot be copied into itself or an "
                                "object under it",
                                original.path(), (parent ? parent : genSelf)->path()));
        return scene->copyDetached(original, parent ? parent : genSelf, genStatic);
    }

    SceneObject* findTemplate(std::string_view name) const override { return scene->findTemplate(name); }

    // --- files -----------------------------------------------------------------------------------

    bool parseInto(File& f, std::string_view text, std::string& err) {
        // Nesting is measured on the raw text before parsing, so a document that is too deep never
        // becomes a tree that recursive code such as countObjects() would walk.
        if (jsonNesting(text) > kMaxJsonNesting) {
            err = fmt::format("{}: lists and objects nest deeper than {} levels", f.label, kMaxJsonNesting);
            return false;
        }
        try {
            // The last two arguments make the parser throw on bad input and skip comments, so
            // scene and prefab files may contain comments.
            f.doc = json::parse(text.begin(), text.end(), nullptr, true, true);
            return true;
        } catch (const json::exception& e) {
            err = f.label + ": " + cleanJsonMessage(e.what());
            return false;
        }
    }

    // Index of the parsed prefab file, or an error text (without the loader's context).
    std::optional<uint32_t> prefabFile(const std::string& name, std::string& err) {
        // Only files that parsed into an object are remembered. A failing name is tried again at
        // the next request and yields its error text anew, which matters because countObjects()
        // drops the text and buildInstance() reports it.
        if (auto it = prefabFiles.find(name); it != prefabFiles.end()) return it->second;
        // The name is checked before it becomes part of a path.
        if (!isSafeContentName(name)) {
            err = fmt::format("prefab \"{}\": not a valid prefab name", name);
            return std::nullopt;
        }
        std::string label = "prefabs/" + name + ".json";
        std::string text, why;
        if (!readTextFile(contentDir + "/" + label, text, &why)) {
            std::error_code ec;
            // Asked only to choose the message. symlink_status looks at the link itself, so a link
            // whose target is missing is reported as unreadable rather than as absent.
            if (!std::filesystem::exists(std::filesystem::symlink_status(contentDir + "/" + label, ec)))
                err = fmt::format("prefab \"{}\": there is no file {}", name, label);
            else
                err = fmt::format("prefab \"{}\": cannot read {} ({})", name, label, why);
            return std::nullopt;
        }
        File f{label, json()};
        if (!parseInto(f, text, err)) return std::nullopt;
        if (!f.doc.is_object()) {
            err = label + ": a prefab file holds one object";
            return std::nullopt;
        }
        files.push_back(std::move(f));
        uint32_t idx = uint32_t(files.size() - 1);
        prefabFiles.emplace(name, idx);
        return idx;
    }

    // Objects a node will make (prefab contents included), for progress. Never fails: the build reports.
    size_t countObjects(const json& j, int depth) {
        // Beyond 64 levels a node counts as one. The number only feeds progress(), which caps the
        // ratio at 1, so a low count does no harm.
        if (!j.is_object() || depth > 64) return 1;
        // An instance and the root of its prefab become one object, so the prefab's count replaces
        // this 1. A prefab of 5 objects whose instance adds 2 children gives 5 + 2 = 7.
        size_t n = 1;
        if (auto p = j.find("prefab"); p != j.end() && p->is_string()) {
            const std::string& name = p->get_ref<const std::string&>();
            auto memo = prefabCounts.find(name);
            if (memo != prefabCounts.end()) {
                n = memo->second;
            } else {
                prefabCounts.emplace(name, 1);  // a prefab that contains itself counts once
                std::string err;
                if (auto idx = prefabFile(name, err)) n = countObjects(files[*idx].doc, depth + 1);
                prefabCounts[name] = n;
            }
        }
        if (auto c = j.find("children"); c != j.end() && c->is_array())
            for (const json& ch : *c) n += countObjects(ch, depth + 1);
        return n;
    }

    // --- building --------------------------------------------------------------------------------

    void beginScene() {
        const json& doc = files[0].doc;
        curFile = 0;
        if (!doc.is_object()) fail("a scene file holds one object with \"objects\" and \"templates\"");
        const json* objects = nullptr;
        const json* templates = nullptr;
        // Both lists are optional, and a file with neither loads as an empty scene. An unknown key
        // is an error, so a misspelt list is not silently ignored.
        for (auto& el : doc.items()) {
            if (el.key() == "objects")
                objects = &el.value();
            else if (el.key() == "templates")
                templates = &el.value();
            else
                fail(fmt::format("unknown key \"{}\"", el.key()));
        }
        if (objects && !objects->is_array()) fail("\"objects\" must be a list");
        if (templates && !templates->is_array()) fail("\"templates\" must be a list");
        total = 0;
        if (objects)
            for (const json& o : *objects) total += countObjects(o, 0);
        if (templates)
            for (const json& o : *templates) total += countObjects(o, 0);
        total = std::max<size_t>(total, 1);
        // Objects first, then templates, each in file order (the stack pops from the back).
        if (templates)
            for (size_t i = templates->size(); i-- > 0;)
                stack.push_back({&(*templates)[i], nullptr, 0, 0, uint32_t(i), Role::TemplateRoot});
        if (objects)
            for (size_t i = objects->size(); i-- > 0;)
                stack.push_back({&(*objects)[i], nullptr, 0, 0, uint32_t(i), Role::LiveRoot});
        stage = Stage::Build;
    }

    // The counterpart of beginScene() for one prefab. It goes straight to the Build stage, and the
    // prefab is read into files[1] because files[0] only holds the label.
    void beginPrefab(const std::string& name) {
        std::string err;
        auto idx = prefabFile(name, err);
        // Thrown without where(), because the text already names the prefab or its file.
        if (!idx) throw LoadError{err};
        // Naming scope 0 after the prefab lets the check in buildInstance() catch a prefab that
        // contains itself, and makes paths start at the prefab's root.
        scopes[0].prefab = name;
        total = std::max<size_t>(countObjects(files[*idx].doc, 0), 1);
        stack.push_back({&files[*idx].doc, nullptr, 0, *idx, 0, Role::PrefabRoot});
        stage = Stage::Build;
    }

    // Moves the error position to a node before its object exists. Without a usable name, the
    // place in the list stands in, such as "children[2]".
    void setContext(const Work& w, const json* nameNode) {
        curFile = w.file;
        curScope = w.scope;
        curObject = nullptr;
        curClass = {};
        curOwner = nullptr;
        field.clear();
        fieldMarks.clear();
        pendingParent = w.parent;
        if (nameNode && nameNode->is_string() && !nameNode->get_ref<const std::string&>().empty())
            pendingName = nameNode->get_ref<const std::string&>();
        else if (w.role == Role::LiveRoot)
            pendingName = fmt::format("objects[{}]", w.index);
        else if (w.role == Role::TemplateRoot)
            pendingName = fmt::format("templates[{}]", w.index);
        else
            pendingName = fmt::format("children[{}]", w.index);
    }

    const json* member(const json& j, const char* key) {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }

    void registerId(uint32_t scope, const json& v, IdEntry e) {
        if (!v.is_string() || v.get_ref<const std::string&>().empty())
            fail(fmt::format("an id is a non-empty text, found {}", describe(v)));
        // '#' and '/' are kept out of ids because they are the signs that start an id reference
        // and a path.
        const std::string& id = v.get_ref<const std::string&>();
        if (id.find_first_of("#/") != std::string::npos)
            fail(fmt::format("id \"{}\": an id holds no '#' or '/'", id));
        // try_emplace leaves the first entry in place on a duplicate, so the message can say who
        // holds the id.
        auto [it, inserted] = scopes[scope].ids.try_emplace(id, e);
        if (!inserted)
            fail(fmt::format("duplicate id \"{}\" (first used by '{}')", id, it->second.object->path()));
    }

    // Builds one object without its descendants: the children are pushed on the stack and built by
    // later rounds of step(). The position is set first, so that even a node that is no object
    // gets a proper message.
    SceneObject* buildObject(const Work& w) {
        const json& j = *w.node;
        const json* nameNode = j.is_object() ? member(j, "name") : nullptr;
        setContext(w, nameNode);
        if (!j.is_object()) fail(fmt::format("expected an object, found {}", describe(j)));
        // With a "prefab" key the prefab file supplies the object, so "name" is optional here and
        // acts as an override.
        if (const json* p = member(j, "prefab")) return buildInstance(w, *p);
        if (!nameNode) fail("an object needs a \"name\"");
        checkDepth(w.parent);
        if (!nameNode->is_string())
            fail(fmt::format("\"name\" must be a text, found {}", describe(*nameNode)));
        SceneObject* o = scene->createDetached(nameNode->get<std::string>(), w.parent);
        curObject = o;
        const json* children = applyKeys(j, o, w.scope, false);
        pushChildren(children, o, w.scope, w.file);
        return o;
    }

    void checkDepth(const SceneObject* parent) {
        int depth = 0;
        // Counts the ancestors: an object with 127 of them is still built as level 128, one with
        // 128 is refused. The walk stops at the limit.
        for (const SceneObject* p = parent; p; p = p->parent())
            if (++depth >= kMaxObjectDepth)
                fail(fmt::format("objects nest deeper than {} levels (prefabs included)", kMaxObjectDepth));
    }

    // A copy of a prefab file: the prefab's own object with its ids in a scope of its own, then what the
    // instance adds or overrides (in the scope of the file that holds the instance).
    SceneObject* buildInstance(const Work& w, const json& prefab) {
        if (!prefab.is_string()) fail(fmt::format("\"prefab\" must be a text, found {}", describe(prefab)));
        const std::string& name = prefab.get_ref<const std::string&>();
        // If A holds B and B holds A, the scope of the inner A would hang below B and A; the walk
        // finds A and stops the recursion. Two instances of A side by side are fine, as neither
        // scope is the other's parent.
        for (int s = int(w.scope); s >= 0; s = scopes[size_t(s)].parent)
            if (scopes[size_t(s)].prefab == name) fail(fmt::format("prefab \"{}\" contains itself", name));
        std::string err;
        auto idx = prefabFile(name, err);
        if (!idx) fail(err);
        scopes.emplace_back();
        uint32_t sc = uint32_t(scopes.size() - 1);
        scopes[sc].prefab = name;
        scopes[sc].parent = int(w.scope);

        size_t mark = stack.size();
        // Uses the instance's parent, so the prefab's root takes the instance's place directly
        // with no object in between. It is a Child here because step() calls place() once, with
        // the instance's own role.
        Work inner{&files[*idx].doc, w.parent, sc, *idx, w.index, Role::Child};
        SceneObject* o = buildObject(inner);
        scopes[sc].roots.push_back(o);
        // Taken before the instance may rename the object. If the prefab calls it "Crate" and the
        // instance "Crate7", paths inside the prefab still start with "/Crate".
        scopes[sc].rootName = o->name();

        // Building the prefab moved the position into its file and scope. It must return to the
        // instance, or references in its overrides would be looked up among the prefab's ids.
        setContext(w, nullptr);
        curObject = o;
        const json* children = applyKeys(*w.node, o, w.scope, true);
        // The instance's own children come after the prefab's.
        std::vector<Work> prefabChildren(stack.begin() + long(mark), stack.end());
        stack.resize(mark);
        pushChildren(children, o, w.scope, w.file);
        stack.insert(stack.end(), prefabChildren.begin(), prefabChildren.end());
        return o;
    }

    // Applies the object keys; returns the "children" list (pushed by the caller).
    const json* applyKeys(const json& j, SceneObject* o, uint32_t scope, bool instance) {
        const json* children = nullptr;
        // nlohmann's default object type iterates in alphabetical key order, not file order, so
        // "active" is applied before "components" and "components" before "id". Nothing here may
        // depend on the order in the file.
        for (auto& el : j.items()) {
            const std::string& k = el.key();
            const json& v = el.value();
            if (k == "name") {
                // A plain object got its name from createDetached(); only an instance changes it
                // afterwards.
                if (!instance) continue;
                if (!v.is_string() || v.get_ref<const std::string&>().empty())
                    fail(fmt::format("\"name\" must be a non-empty text, found {}", describe(v)));
                o->setName(v.get<std::string>());
            } else if (k == "prefab" && instance) {
                continue;
            } else if (k == "id") {
                registerId(scope, v, {o, nullptr});
            } else if (k == "tag") {
                std::string t;
                keyField(k, [&] { fieldLoadText(t, v, *this); });
                o->setTag(std::move(t));
            } else if (k == "layer") {
                int l = 0;
                keyField(k, [&] { fieldLoadInt(l, v, *this); });
                o->setLayer(l);
            } else if (k == "active") {
                bool b = true;
                keyField(k, [&] { fieldLoadBool(b, v, *this); });
                o->setActive(b);
            } else if (k == "static") {
                bool b = false;
                keyField(k, [&] { fieldLoadBool(b, v, *this); });
                o->setStatic(b);
            } else if (k == "position" || k == "rotation" || k == "scale") {
                Vec3 p;
                keyField(k, [&] { fieldLoadVec3(p, v, *this); });
                if (k == "position")
                    o->setLocalPosition(p);
                else if (k == "rotation")
                    o->setLocalRotation(Quat::euler(p));
                else
                    o->setLocalScale(p);
            } else if (k == "components") {
                if (!v.is_array()) fail(fmt::format("\"components\" must be a list, found {}", describe(v)));
                // On an instance these components are added to the ones the prefab already
                // brought.
                for (size_t i = 0; i < v.size(); ++i) buildComponent(v[i], o, scope, i);
            } else if (k == "children") {
                children = &v;
            } else {
                fail(fmt::format("unknown key \"{}\"", k));
            }
        }
        return children;
    }

    template <class F>
    void keyField(const std::string& key, F&& load) {
        // If the loader throws, field stays set on purpose of the handlers in step(), whose
        // where() then still names the key.
        field = key;
        load();
        field.clear();
    }

    void pushChildren(const json* children, SceneObject* o, uint32_t scope, uint32_t file) {
        if (!children) return;
        if (!children->is_array())
            fail(fmt::format("\"children\" must be a list, found {}", describe(*children)));
        // Pushed in reverse so that the first child is popped first, and its own descendants are
        // built before the second child.
        for (size_t i = children->size(); i-- > 0;)
            stack.push_back({&(*children)[i], o, scope, file, uint32_t(i), Role::Child});
    }

    // Creates the component first and fills it while iterating, so "id" can register it and the
    // field loaders can write into it. Position members are reset at the start and end, so that
    // errors in other parts of the object do not name this component.
    void buildComponent(const json& cj, SceneObject* o, uint32_t scope, size_t index) {
        curClass = {};
        curOwner = nullptr;
        field.clear();
        if (!cj.is_object())
            fail(fmt::format("components[{}]: expected an object, found {}", index, describe(cj)));
        const json* type = member(cj, "type");
        if (!type || !type->is_string())
            fail(fmt::format("components[{}]: a component needs a \"type\"", index));
        // A view into the parsed document, valid as long as files is kept.
        curClass = type->get_ref<const std::string&>();
        const ClassInfo* cls = findClass(curClass);
        if (!cls) fail("unknown class");
        // A class without a create function cannot be instantiated.
        if (!cls->create) fail("an abstract class cannot be created");
        Component* comp = o->addComponent(*cls);
        curOwner = cls;
        curScope = scope;
        for (auto& el : cj.items()) {
            const std::string& k = el.key();
            const json& v = el.value();
            if (k == "type") continue;
            if (k == "id") {
                registerId(scope, v, {o, comp});
            } else if (k == "enabled") {
                bool b = true;
                keyField(k, [&] { fieldLoadBool(b, v, *this); });
                comp->setEnabled(b);
            } else if (k == "fields") {
                if (!v.is_object()) fail(fmt::format("\"fields\" must be an object, found {}", describe(v)));
                for (auto& fe : v.items()) {
                    // field and its marks start afresh for each entry, so nested parts left by the
                    // previous field cannot appear in a message.
                    field = fe.key();
                    fieldMarks.clear();
                    const FieldInfo* f = cls->field(fe.key());
                    if (!f) fail("no such field");
                    // The loader gets this object as its context: references it meets are queued
                    // with the current object, class, scope and field path.
                    f->load(comp, fe.value(), *this);
                }
                field.clear();
                fieldMarks.clear();
            } else {
                fail(fmt::format("unknown key \"{}\"", k));
            }
        }
        // Generators are set apart because runGenerator() validates each one just before running
        // it, while other components are checked together before the first generator starts.
        if (auto* g = dynamic_cast<Generator*>(comp))
            generators.push_back({g, curFile});
        else
            validations.push_back({comp, curFile});
        curClass = {};
        curOwner = nullptr;
    }

    // Called once for each stack entry. Roots are also listed in scope 0, where resolvePath()
    // looks for the first part of a path.
    void place(const Work& w, SceneObject* o) {
        switch (w.role) {
            case Role::Child:
                break;
            case Role::LiveRoot:
                roots.push_back(o);
                scopes[0].roots.push_back(o);
                break;
            case Role::TemplateRoot:
                scene->addTemplate(o);
                scopes[0].roots.push_back(o);
                break;
            case Role::PrefabRoot:
                // Not yet added to the scene's templates: step() does that at the end, so a prefab
                // that fails to load never appears among them.
                prefabRoot = o;
                scopes[0].roots.push_back(o);
                scopes[0].rootName = o->name();
                break;
        }
    }

    // --- references ------------------------------------------------------------------------------

    SceneObject* resolvePath(Scope& s, std::string_view path) {
        // "/A/B/C" splits into the head "A", matched against roots, and the rest "B/C", looked up
        // below the root. "/A" has no rest and means the root itself.
        std::string_view p = path.substr(1);
        size_t slash = p.find('/');
        std::string_view head = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        auto descend = [&](SceneObject* root) -> SceneObject* {
            if (rest.empty()) return root;
            return root->findChild(rest);
        };
        // Inside a prefab there is a single root, and it answers to the name from the prefab's
        // file rather than to its present name.
        if (!s.prefab.empty()) {
            if (s.roots.empty() || head != s.rootName) return nullptr;
            return descend(s.roots[0]);
        }
        if (s.rootIndex.empty())
            for (SceneObject* r : s.roots) s.rootIndex.emplace(r->name(), r);
        SceneObject* best = nullptr;
        auto [b, e] = s.rootIndex.equal_range(head);
        for (auto it = b; it != e; ++it) {
            SceneObject* found = descend(it->second);
            if (found && (!best || it->second->sequence() < best->sequence())) best = found;
        }
        return best;
    }

    // Restores the position saved in the Ref, finds the target by id or path within the saved
    // scope, then hands it to the setter. Failing to find it ends the load instead of leaving the
    // field null.
    void resolve(Ref& r) {
        curFile = r.file;
        curObject = r.object;
        pendingName.clear();
        curClass = r.owner ? std::string_view(r.owner->name) : std::string_view{};
        field = r.field;
        Scope& s = scopes[r.scope];
        SceneObject* target = nullptr;
        Component* comp = nullptr;
        if (r.text[0] == '#') {
            auto it = s.ids.find(r.text.substr(1));
            if (it == s.ids.end())
                fail(fmt::format("no object or component has the id \"{}\"", r.text.substr(1)));
            target = it->second.object;
            comp = it->second.component;
        } else {
            target = resolvePath(s, r.text);
            if (!target) fail(fmt::format("no object at \"{}\"", r.text));
        }
        // An object reference accepts a component's id too and receives the object that holds it.
        if (!r.cls) {
            auto set = std::move(r.setObject);
            set(target);
            return;
        }
        Component* c = nullptr;
        if (comp) {
            // An id names one particular component, so it must itself be of the wanted class; the
            // loader does not try its siblings. With an object's id or a path, the object is asked
            // for a component of that class.
            if (!r.cls->isInstance(comp))
                fail(fmt::format("\"{}\" is a {}, not a {}", r.text, comp->className(), r.cls->name));
            c = comp;
        } else {
            c = target->getComponent(*r.cls);
            if (!c) fail(fmt::format("'{}' has no {} component", target->path(), r.cls->name));
        }
        auto set = std::move(r.setComponent);
        set(c);
    }

    // --- checks of whole components --------------------------------------------------------------

    void validateOne(const PendingValidation& v) {
        // An empty text means the component is valid. This runs once references are resolved, so a
        // check sees the fields with their targets in place.
        std::string bad = v.component->validate();
        if (bad.empty()) return;
        curFile = v.file;
        curObject = v.component->object();
        pendingName.clear();
        curClass = v.component->className();
        curOwner = &v.component->classInfo();
        field.clear();
        fail(bad);
    }

    // --- generators ------------------------------------------------------------------------------

    void runGenerator(const PendingGenerator& pg) {
        Generator* g = pg.generator;
        curFile = pg.file;
        curObject = g->object();
        pendingName.clear();
        curClass = g->className();
        curOwner = &g->classInfo();
        field.clear();
        // Checked even when the generator is disabled, so wrong settings are reported either way.
        std::string bad = g->validate();
        if (!bad.empty()) fail(bad);
        if (!g->enabled()) return;
        // Reseeded for each generator, so its numbers do not depend on how many an earlier one
        // drew. The generator's seed fills the upper 32 bits; with equal seeds two generators get
        // the same sequence.
        rng = SplitMix64((uint64_t(uint32_t(g->seed)) << 32) ^ uint64_t(engine.options().seed) ^
                         0xD1B54A32D192ED03ull);
        // create() and copy() read these two while generate() runs: the default parent and whether
        // the output is marked static.
        genSelf = g->object();
        genStatic = g->staticOutput;
        g->generate(*genSelf, *this);
        genSelf = nullptr;
        genStatic = false;
    }

    // --- stepping --------------------------------------------------------------------------------

    bool step(std::chrono::nanoseconds budget) {
        // Returns false when time ran out with work left, true when the load is done or has
        // failed. The clock is read between batches, so even a zero budget makes progress: 200
        // roots without children take batches of 64, 64, 64 and 8.
        const auto deadline = Clock::now() + budget;
        try {
            while (stage == Stage::Build && !stack.empty()) {
                for (int n = 0; n < 64 && !stack.empty(); ++n) {
                    // A copy, because buildObject() pushes children and may move the stack's
                    // storage.
                    Work w = stack.back();
                    stack.pop_back();
                    SceneObject* o = buildObject(w);
                    place(w, o);
                    ++built;
                }
                if (!stack.empty() && Clock::now() >= deadline) return false;
            }
            if (stage == Stage::Build) stage = Stage::Resolve;
            while (stage == Stage::Resolve && nextRef < refs.size()) {
                for (int n = 0; n < 256 && nextRef < refs.size(); ++n) resolve(refs[nextRef++]);
                if (nextRef < refs.size() && Clock::now() >= deadline) return false;
            }
            if (stage == Stage::Resolve) {
                refs.clear();
                refs.shrink_to_fit();
                // Validation runs in one go without looking at the deadline, so a scene with many
                // components can exceed the budget here.
                for (const PendingValidation& v : validations) validateOne(v);
                validations.clear();
                validations.shrink_to_fit();
                stage = Stage::Generate;
            }
            while (stage == Stage::Generate && nextGenerator < generators.size()) {
                runGenerator(generators[nextGenerator++]);
                if (nextGenerator < generators.size() && Clock::now() >= deadline) return false;
            }
            if (stage == Stage::Generate) stage = Stage::Finish;
        } catch (const LoadError& e) {
            setFailed(e.message);
            return true;
        } catch (const json::exception& e) {
            // A JSON error raised by a loader has no position of its own, so where() adds it from
            // the current members.
            setFailed(where() + cleanJsonMessage(e.what()));
            return true;
        } catch (const std::exception& e) {
            setFailed(where() + e.what());
            return true;
        }
        if (stage == Stage::Finish) {
            // Frees the parsed documents. From here on files[0] no longer exists, so code that
            // needs its label must first rule out Done, as take() does.
            files.clear();
            stack.shrink_to_fit();
            if (prefabRoot) scene->addTemplate(prefabRoot);
            stage = Stage::Done;
            // Comes last, when fields are filled and generated objects are in place. With goLive
            // off, the caller gets the roots still detached; a prefab loaded into a given scene is
            // never made live here.
            if (options.goLive && owned) scene->goLive(roots);
        }
        return true;
    }

    float progress() const {
        switch (stage) {
            case Stage::Parse:
                return 0;
            case Stage::Build:
                // With 50 of 200 objects built this gives 0.25 + 0.65 * 0.25 = 0.4125. The cap
                // covers a count that came out too low.
                return kParseShare + kBuildShare * std::min(1.0f, float(built) / float(total));
            case Stage::Resolve:
                return kParseShare + kBuildShare +
                       0.05f * (refs.empty() ? 1.0f : float(nextRef) / float(refs.size()));
            case Stage::Generate:
                return kParseShare + kBuildShare + 0.05f +
                       0.05f * (generators.empty() ? 1.0f : float(nextGenerator) / float(generators.size()));
            case Stage::Finish:
                return 1;
            case Stage::Done:
                return 1;
            case Stage::Failed:
                return 0;
        }
        return 0;
    }
};

SceneFile::SceneFile(Engine& engine, std::string label, SceneLoadOptions options)
    : impl_(std::make_unique<Impl>(engine, std::move(label), std::move(options), nullptr)) {}
SceneFile::~SceneFile() = default;

bool SceneFile::readFile(const std::string& path) {
    // A second read is ignored and merely reports whether the load is still good, so text cannot
    // be replaced once building has begun.
    if (impl_->stage != Impl::Stage::Parse) return !failed();
    if (impl_->owned) impl_->owned->setFile(path);
    std::string text, why;
    if (!readTextFile(path, text, &why)) {
        impl_->setFailed(fmt::format("{}: cannot read {} ({})", impl_->files[0].label, path, why));
        return false;
    }
    return parse(text);
}

bool SceneFile::parse(std::string_view text) {
    if (impl_->stage != Impl::Stage::Parse) return !failed();
    std::string err;
    // The error already starts with the file's label, so it is passed on as it is.
    if (!impl_->parseInto(impl_->files[0], text, err)) {
        impl_->setFailed(err);
        return false;
    }
    try {
        impl_->beginScene();
    } catch (const LoadError& e) {
        impl_->setFailed(e.message);
        return false;
    }
    return true;
}

bool SceneFile::step(std::chrono::nanoseconds budget) {
    // Stepping before anything was parsed is a failure, not a wait; otherwise finish() would loop
    // for ever.
    if (impl_->stage == Impl::Stage::Parse) {
        impl_->setFailed(impl_->files[0].label + ": nothing was read");
        return true;
    }
    if (impl_->stage == Impl::Stage::Done || impl_->stage == Impl::Stage::Failed) return true;
    return impl_->step(budget);
}

void SceneFile::finish() {
    // step() returns true on failure as well, so the loop ends in both cases.
    while (!step(std::chrono::hours(1))) {
    }
}

float SceneFile::progress() const {
    return impl_->progress();
}
bool SceneFile::done() const {
    return impl_->stage == Impl::Stage::Done;
}
bool SceneFile::failed() const {
    return impl_->stage == Impl::Stage::Failed;
}
const std::string& SceneFile::error() const {
    return impl_->error;
}

// Moves the scene and roots out, so a second call after success yields a null scene. Called too
// early it returns an error text but leaves the load untouched, and stepping can go on.
SceneLoad SceneFile::take() {
    SceneLoad out;
    if (impl_->stage == Impl::Stage::Done) {
        out.scene = std::move(impl_->owned);
        out.roots = std::move(impl_->roots);
    } else {
        out.error =
            impl_->error.empty() ? impl_->files[0].label + ": the load has not finished" : impl_->error;
    }
    return out;
}

SceneLoad SceneFile::load(Engine& engine, const std::string& path, SceneLoadOptions options,
                          std::string label) {
    SceneFile f(engine, label.empty() ? path : std::move(label), std::move(options));
    // After a failed read there is nothing to step; take() returns the stored error.
    if (f.readFile(path)) f.finish();
    return f.take();
}

SceneLoad SceneFile::loadString(Engine& engine, std::string_view text, std::string label,
                                SceneLoadOptions options) {
    SceneFile f(engine, std::move(label), std::move(options));
    if (f.parse(text)) f.finish();
    return f.take();
}

// Loads a prefab into the given scene in one blocking call and returns its root, which becomes a
// template and is not live. On failure it returns null, fills `error` and marks the objects made
// so far destroyed; on success `error` is cleared.
SceneObject* loadPrefab(Scene& scene, const std::string& name, std::string& error,
                        const std::string& contentDir) {
    SceneLoadOptions options;
    options.goLive = false;
    options.contentDir = contentDir;
    // Passing the scene leaves Impl without one of its own, so the objects outlive this local when
    // it goes out of scope.
    SceneFile::Impl impl(scene.engine(), "prefabs/" + name + ".json", options, &scene);
    try {
        impl.beginPrefab(name);
    } catch (const LoadError& e) {
        impl.setFailed(e.message);
    }
    if (impl.stage != SceneFile::Impl::Stage::Failed)
        while (!impl.step(std::chrono::hours(1))) {
        }
    if (impl.stage != SceneFile::Impl::Stage::Done) {
        error = impl.error;
        return nullptr;
    }
    error.clear();
    return impl.prefabRoot;
}

}  // namespace nr

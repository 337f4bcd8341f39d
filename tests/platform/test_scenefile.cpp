/*
 * Checks the path from scene JSON to objects in a scene: which input is refused and with what
 * message, how references, prefabs and generators turn out, and what the checker for a whole
 * content folder reports. The component SfTarget has a field for each kind of value under test,
 * and its awake() adds to the global gAwake, which tells a test whether creation steps have run.
 * Faulty input is mostly written inline and goes through SceneFileTest::load, while the tests of
 * good content load the scene Good from disk, which needs the build list that SetUp loads first.
 * The ContentCheck tests stand apart from that fixture and compare only the exit code and the
 * printed report.
 */
#include "EngineFixture.h"
#include "TempDir.h"

#include "platform/gen/GridGenerator.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ContentCheck.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nr::test {

namespace {

// Names of the objects whose SfTarget has woken, in order. It is global because awake() has no way
// to reach the running test, so it must be cleared before each use.
std::vector<std::string> gAwake;

// A button-binding-like value: a JSON object parsed by its own traits, with a reference inside.
struct SfBinding {
    // Stays null when the JSON gives no target.
    SceneObject* target = nullptr;
    std::string op;
};

}  // namespace
}  // namespace nr::test

namespace nr {
// Tells the field system how to read an SfBinding. It has to come before the registration that
// passes &SfTarget::binding, and inside namespace nr, where the primary template lives.
template <>
struct FieldTraits<test::SfBinding> {
    static constexpr FieldKind kind = FieldKind::Custom;
    // Reads the keys in whatever order they come and refuses unknown ones, so that a misspelt
    // "targte" is reported instead of leaving target null without a word.
    static void load(test::SfBinding& b, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_object()) ctx.fail("expected a binding object");
        for (auto& el : j.items()) {
            if (el.key() == "op") {
                // Extends the field name used in messages, so a fault in here is reported under
                // 'binding.op'. Each push needs its pop, or the next key's message would carry the
                // wrong path: an unknown key is reported under plain 'binding'.
                ctx.pushPath(".op");
                fieldLoadText(b.op, el.value(), ctx);
                ctx.popPath();
            } else if (el.key() == "target") {
                // "self" needs no lookup, since the object that owns the component is already at
                // hand. It must be caught before objectRef, which accepts only "#id", "/path" or
                // null.
                if (el.value() == "self") {
                    b.target = ctx.currentObject();
                    continue;
                }
                ctx.pushPath(".target");
                // The object arrives through a callback that holds b by reference, so the binding
                // must stay at its address until the callback has run.
                ctx.objectRef(el.value(), [&b](SceneObject* o) { b.target = o; });
                ctx.popPath();
            } else {
                ctx.fail("unknown binding key \"" + el.key() + "\"");
            }
        }
    }
    // The text form shows op alone and leaves the target out.
    static std::optional<std::string> text(const test::SfBinding& b) { return b.op; }
    // Turns down every text and leaves the binding as it was, so a binding can be filled from JSON
    // only.
    static bool setText(test::SfBinding&, std::string_view) { return false; }
};
}  // namespace nr

namespace nr::test {
namespace {

// The component that the JSON in these tests fills in: numbers, a flag, text, a vector, a colour,
// references to objects and to components, both single and in lists, and a custom value.
struct SfTarget : Behaviour {
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Color tint;
    SceneObject* other = nullptr;
    std::vector<SceneObject*> others;
    SfTarget* peer = nullptr;
    std::vector<SfTarget*> peers;
    SfBinding binding;
    SceneObject* projectile = nullptr;
    // Keeps -1 until awake() has run, which sets "never woke" apart from "woke with no children".
    // It is not registered, so JSON cannot set it.
    int childrenAtAwake = -1;
    // Takes the child count at this very moment, so a test can tell whether generated children
    // were there before the creation steps.
    void awake() override {
        childrenAtAwake = object()->childCount();
        gAwake.push_back(object()->name());
    }
};

// Has no data or behaviour. It serves as a component of the wrong class for a peer reference, and
// as a marker whose presence on a copy can be tested.
struct SfOther : Behaviour {};

}  // namespace
}  // namespace nr::test

using nr::test::SfOther;
using nr::test::SfTarget;
// The strings are the keys that "fields" accepts and the names that messages show. The using
// declarations above let the macro take the bare class name, which is also what "type" holds in
// the JSON.
NR_REGISTER(SfTarget, c) {
    c.field("count", &SfTarget::count);
    c.field("speed", &SfTarget::speed);
    c.field("flag", &SfTarget::flag);
    c.field("label", &SfTarget::label);
    c.field("offset", &SfTarget::offset);
    c.field("tint", &SfTarget::tint);
    c.field("other", &SfTarget::other);
    c.field("others", &SfTarget::others);
    c.field("peer", &SfTarget::peer);
    c.field("peers", &SfTarget::peers);
    c.field("binding", &SfTarget::binding);
    c.field("projectile", &SfTarget::projectile);
}
// Registered without fields, because a class must be known before a file can name it as a
// component type.
NR_REGISTER(SfOther, c) {
    (void)c;
}

namespace nr::test {
namespace {

// The macro expands to a string literal, which the compiler joins with the one after it. Both
// folders must be defined before BrokenCase, which uses this one as its default.
const std::string kGood = NR_TEST_DIR "/scenes/good";
const std::string kBroken = NR_TEST_DIR "/scenes/broken";

class SceneFileTest : public EngineTest {
  protected:
    void SetUp() override {
        // The base class goes first, because the next line already uses the engine.
        EngineTest::SetUp();
        ASSERT_TRUE(engine->scenes().loadBuildList(kGood));
        // The list outlives each test, so names left by an earlier one would look like creation
        // steps of this one.
        gAwake.clear();
    }
    // Loads a scene from text. Messages begin with "t.json", the name given here in place of a
    // file, and contentDir is the folder in which prefabs are looked up.
    SceneLoad load(const std::string& text, const std::string& contentDir = kGood) {
        SceneLoadOptions o;
        o.contentDir = contentDir;
        return SceneFile::loadString(*engine, text, "t.json", o);
    }
};

// One object "A" with an SfTarget whose fields are `fields`, plus whatever else the scene needs.
std::string withFields(const std::string& fields, const std::string& more = "") {
    // The text in more must bring its own leading comma, since it goes straight after the closing
    // brace of object A. With fields {"peer": "#b"} and more , {"name": "B", "id": "b"} the list
    // holds the two objects A and B.
    return R"({"objects": [{"name": "A", "components": [{"type": "SfTarget", "fields": )" + fields + "}]}" +
           more + "]}";
}

// One text and the message it must give. In RefusesWhatTheBootCouldNotSurvive an empty message
// means that the text must load.
struct BrokenCase {
    const char* what;
    std::string text;
    std::string message;  // the whole message, or a part of it when `partial`
    bool partial = false;
    std::string contentDir = kGood;
};

TEST_F(SceneFileTest, BrokenFilesAreRefusedWithOneMessageNamingFileObjectAndField) {
    // Some numbers are chosen with care: 4294967297 is 2^32 + 1 and would become 1 if it were cut
    // down to 32 bits, and 1e20 is whole but fits no int. An object without a name is reported by
    // its place, as in 'A/children[1]', and a fault inside a prefab is reported under the prefab's
    // file instead of t.json.
    const std::vector<BrokenCase> cases = {
        {"malformed json", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}",
         "t.json: parse error at line 2, column 16", true},
        {"unknown top-level key", R"({"objets": []})", "t.json: unknown key \"objets\""},
        {"unknown class", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "t.json: object 'A': component Nope: unknown class"},
        {"abstract class", R"({"objects": [{"name": "A", "components": [{"type": "Generator"}]}]})",
         "t.json: object 'A': component Generator: an abstract class cannot be created"},
        {"unknown field", withFields(R"({"nope": 1})"),
         "t.json: object 'A': component SfTarget: field 'nope': no such field"},
        {"int given a fraction", withFields(R"({"count": 1.5})"),
         "t.json: object 'A': component SfTarget: field 'count': expected an integer, found number 1.5"},
        {"int past int's range", withFields(R"({"count": 4294967297})"),
         "t.json: object 'A': component SfTarget: field 'count': expected an integer, found number "
         "4294967297"},
        {"whole number past int's range", withFields(R"({"count": 1e20})"),
         "t.json: object 'A': component SfTarget: field 'count': expected an integer, found number 1e+20"},
        {"float given text", withFields(R"({"speed": "fast"})"),
         "t.json: object 'A': component SfTarget: field 'speed': expected a number, found string \"fast\""},
        {"bool given a number", withFields(R"({"flag": 1})"),
         "t.json: object 'A': component SfTarget: field 'flag': expected true or false, found number 1"},
        {"text given a number", withFields(R"({"label": 3})"),
         "t.json: object 'A': component SfTarget: field 'label': expected a text, found number 3"},
        {"vector of two", withFields(R"({"offset": [1, 2]})"),
         "t.json: object 'A': component SfTarget: field 'offset': expected a vector as a list of 3 numbers, "
         "found [1,2]"},
        {"dangling id", withFields(R"({"other": "#ghost"})"),
         "t.json: object 'A': component SfTarget: field 'other': no object or component has the id "
         "\"ghost\""},
        {"dangling path", withFields(R"({"other": "/A/Missing"})"),
         "t.json: object 'A': component SfTarget: field 'other': no object at \"/A/Missing\""},
        {"dangling list element", withFields(R"({"others": ["/A", "#ghost"]})"),
         "t.json: object 'A': component SfTarget: field 'others[1]': no object or component has the id "
         "\"ghost\""},
        {"reference without # or /", withFields(R"({"other": "ghost"})"),
         "t.json: object 'A': component SfTarget: field 'other': expected a reference \"#id\", \"/path\" or "
         "null, "
         "found \"ghost\""},
        {"list given a number", withFields(R"({"others": 5})"),
         "t.json: object 'A': component SfTarget: field 'others': expected a list"},
        {"component field at an object without it",
         withFields(R"({"peer": "#b"})", R"(, {"name": "B", "id": "b"})"),
         "t.json: object 'A': component SfTarget: field 'peer': 'B' has no SfTarget component"},
        {"component id of another class",
         withFields(R"({"peer": "#oth"})",
                    R"(, {"name": "B", "components": [{"type": "SfOther", "id": "oth"}]})"),
         "t.json: object 'A': component SfTarget: field 'peer': \"#oth\" is a SfOther, not a SfTarget"},
        {"custom field's inner reference", withFields(R"({"binding": {"target": "#ghost", "op": "Open"}})"),
         "t.json: object 'A': component SfTarget: field 'binding.target': no object or component has the id "
         "\"ghost\""},
        {"custom field's own check", withFields(R"({"binding": {"targte": "#A"}})"),
         "t.json: object 'A': component SfTarget: field 'binding': unknown binding key \"targte\""},
        {"duplicate id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "t.json: object 'B': duplicate id \"x\" (first used by 'A')"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "t.json: object 'A': unknown key \"colour\""},
        {"missing name", R"({"objects": [{"tag": "x"}]})",
         "t.json: object 'objects[0]': an object needs a \"name\""},
        {"missing name of a child", R"({"objects": [{"name": "A", "children": [{"name": "B"}, {}]}]})",
         "t.json: object 'A/children[1]': an object needs a \"name\""},
        {"object key of the wrong type", R"({"objects": [{"name": "A", "active": "yes"}]})",
         "t.json: object 'A': field 'active': expected true or false, found string \"yes\""},
        {"missing prefab", R"({"objects": [{"prefab": "nope", "name": "P"}]})",
         "t.json: object 'P': prefab \"nope\": there is no file prefabs/nope.json"},
        {"prefab name leaving the folder", R"({"objects": [{"prefab": "../scenes/good"}]})",
         "t.json: object 'objects[0]': prefab \"../scenes/good\": not a valid prefab name"},
        {"fault inside a prefab", R"({"objects": [{"prefab": "badfield", "name": "P"}]})",
         "prefabs/badfield.json: object 'Bad': component SfTarget: field 'count': expected an integer, found "
         "string "
         "\"seven\"",
         false, kBroken},
        {"prefab that contains itself", R"({"objects": [{"prefab": "loop"}]})",
         "prefabs/loop.json: object 'Loop/children[0]': prefab \"loop\" contains itself", false, kBroken},
        {"generator's own check",
         R"({"objects": [{"name": "G", "components": [{"type": "GridGenerator", "fields": {"rows": -1}}]}]})",
         "t.json: object 'G': component GridGenerator: rows must be 0 to 1000, found -1"},
        {"generator's missing template",
         R"({"objects": [{"name": "G", "components": [{"type": "GridGenerator", "fields": {"cell": "Nope"}}]}]})",
         "t.json: object 'G': component GridGenerator: no template named \"Nope\""},
        {"component's own check after references",
         R"({"objects": [{"name": "V", "components": [{"type": "VehicleController", "fields": {"wheels": []}}]}]})",
         "t.json: object 'V': component VehicleController: field 'wheels': a vehicle needs wheels"},
        {"button with a label but neither picture nor size",
         R"({"objects": [{"name": "B", "components": [{"type": "Button"}], "children": [
             {"name": "Label", "components": [{"type": "UIRect"}, {"type": "Text", "fields": {"text": "GO"}}]}]}]})",
         "t.json: object 'B': component Button: a button that shows a label or picture needs a picture "
         "(Image) or a size (UIRect) of its own; a helper button, clicked in code, has neither and shows "
         "nothing"},
        {"path mover without waypoints",
         R"({"objects": [{"name": "M", "components": [{"type": "PathMover"}]}]})",
         "t.json: object 'M': component PathMover: field 'waypoints': a path mover needs waypoints (or "
         "points) to follow"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a name found below points to this very text.
        gAwake.clear();
        SceneLoad r = load(c.text + "", c.contentDir);
        EXPECT_FALSE(r);
        // A partial match is for messages whose remaining words are not pinned down here, such as
        // what the JSON parser adds after the position.
        if (c.partial)
            EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        else
            EXPECT_EQ(r.error, c.message);
        EXPECT_TRUE(gAwake.empty()) << "a refused file ran creation steps";
    }
}

// A value nested `depth` lists deep: [[[...1...]]].
std::string nested(size_t depth) {
    // For a depth of 3 this gives [[[1]]].
    return std::string(depth, '[') + "1" + std::string(depth, ']');
}

// An object tree `depth` objects deep.
std::string deepTree(size_t depth) {
    // Each level adds two levels of nesting, an object and its list of children. A depth of 100
    // gives 2 + 200 + 1 = 203 levels and 101 objects in a row, which stays under both the limit of
    // 256 levels and that of 128 objects. The text is put together in loops, so a depth of 200000
    // costs no stack here.
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
    s += R"({"name": "Leaf"})";
    for (size_t i = 0; i < depth; ++i) s += "]}";
    return R"({"objects": [)" + s + "]}";
}

// What the boot could not survive is refused at load, with the usual one-line message: nesting that
// recursive walks or a printed message would overflow the stack with, a template copied into itself,
// numbers a float field cannot hold.
TEST_F(SceneFileTest, RefusesWhatTheBootCouldNotSurvive) {
    // Far past the limit of 256. The same value is put where a name, a vector and a list of
    // children belong, and the message is the same each time and names no object: depth is judged
    // before anything is made of the values.
    const std::string deep = nested(60000);
    // Most cases sit just past a limit or look as if they did. The label holds 300 brackets, more
    // than the 256 levels allowed, but they are text and must not count. 3.5e38 is an ordinary
    // double yet lies above the largest float, about 3.4e38, so it has to be refused before it is
    // narrowed.
    const BrokenCase cases[] = {
        {"deep value as a name", R"({"objects": [{"name": )" + deep + "}]}",
         "t.json: lists and objects nest deeper than 256 levels"},
        {"deep value in a field", withFields(R"({"offset": )" + deep + "}"),
         "t.json: lists and objects nest deeper than 256 levels"},
        {"deep value as children", R"({"objects": [{"name": "A", "children": )" + deep + "}]}",
         "t.json: lists and objects nest deeper than 256 levels"},
        {"deep object tree", deepTree(200000), "t.json: lists and objects nest deeper than 256 levels"},
        {"an object tree 100 deep is fine", deepTree(100), ""},
        {"brackets inside texts and comments do not count",
         "// [[[[\n" + withFields(R"({"label": ")" + std::string(300, '[') + R"("})"), "", false},
        {"a long wrong value is shown cut",
         R"({"objects": [{"name": ")" + std::string(5000, 'x') + R"(", "tag": [1]}]})",
         "expected a text, found array [1]", true},
        {"a large wrong list is shown by its size",
         withFields(R"({"label": [0)" +
                    [] {
                        std::string t;
                        // The list already begins with one 0, so 99 more make the 100 elements
                        // that the message reports.
                        for (int i = 0; i < 99; ++i) t += ",0";
                        return t;
                    }() +
                    "]}"),
         "expected a text, found array (100 elements)", true},
        {"grid whose cell is its own template",
         R"({"templates": [{"name": "T", "components": [{"type": "GridGenerator", "fields": {"cell": "T"}}]}]})",
         "t.json: object 'T': component GridGenerator: cannot copy 'T' into 'T': a template cannot be copied "
         "into itself or an object under it"},
        {"grid whose cell is an ancestor",
         R"({"templates": [{"name": "T", "children": [{"name": "G", "components": [{"type": "GridGenerator", )"
         R"("fields": {"cell": "T"}}]}]}]})",
         "cannot copy 'T' into 'T/G'", true},
        {"position past a float", R"({"objects": [{"name": "A", "position": [0, 3.5e38, 0]}]})",
         "t.json: object 'A': field 'position': 3.5e+38 is out of the range of a number here (at most about "
         "3.4e38)"},
        {"rotation past a float", R"({"objects": [{"name": "A", "rotation": [-1e300, 0, 0]}]})",
         "field 'rotation': -1e+300 is out of the range", true},
        {"float field past a float", withFields(R"({"speed": 3.5e38})"),
         "field 'speed': 3.5e+38 is out of the range", true},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        SceneLoad r = load(c.text, c.contentDir);
        // These cases guard the other side of the limits: input that only looks dangerous must
        // still load.
        if (c.message.empty()) {
            EXPECT_TRUE(r) << r.error;
            continue;
        }
        EXPECT_FALSE(r);
        if (c.partial)
            EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        else
            EXPECT_EQ(r.error, c.message);
    }
}

// A chain of prefabs, each holding the next, builds one deep tree: refused like a deep file.
TEST_F(SceneFileTest, RefusesAChainOfPrefabsPastTheObjectDepth) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("prefabs"));
    // Files p0 to p299 each hold the next one, with i + 1 worked out before it is printed. Every
    // file is shallow, so the nesting limit for a single text cannot catch the chain; only the
    // depth of the objects built from it can. Each stream is a temporary that closes at the end of
    // its statement, so the files are complete before the load.
    for (int i = 0; i < 300; ++i)
        std::ofstream(dir.file("prefabs/p" + std::to_string(i) + ".json"))
            << R"({"name": "P", "children": [{"prefab": "p)" << i + 1 << R"("}]})";
    // Ends the chain with a real file, so the load cannot fail for a missing prefab or a loop
    // instead of the depth.
    std::ofstream(dir.file("prefabs/p300.json")) << R"({"name": "End"})";
    SceneLoad r = load(R"({"objects": [{"prefab": "p0"}]})", dir.path());
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("objects nest deeper than 128 levels"), std::string::npos) << r.error;
}

// References by path: among several roots of one name the first that holds the path wins; inside a
// prefab a path starts at the prefab's own root by its file's name, and any other root name is wrong.
TEST_F(SceneFileTest, PathsPickTheFirstMatchingRootAndPrefabPathsStartAtTheirRoot) {
    // The roots are A at index 0, a bare B at 1, a B with Inner at 2 and a B with Inner/Deep at 3,
    // so each path below has a different first match.
    SceneLoad r = load(
        withFields(R"({"other": "/B/Inner", "others": ["/B", "/B/Inner/Deep"]})",
                   R"(, {"name": "B"}, {"name": "B", "children": [{"name": "Inner"}]},)"
                   R"( {"name": "B", "children": [{"name": "Inner", "children": [{"name": "Deep"}]}]})"));
    ASSERT_TRUE(r) << r.error;
    auto* a = r.roots[0]->getComponent<SfTarget>();
    EXPECT_EQ(a->other, r.roots[2]->child(0)) << "the first root B that has Inner";
    ASSERT_EQ(a->others.size(), 2u);
    EXPECT_EQ(a->others[0], r.roots[1]) << "the first root B";
    EXPECT_EQ(a->others[1], r.roots[3]->child(0)->child(0)) << "the only root B that has Inner/Deep";

    test::TempDir dir;
    std::filesystem::create_directories(dir.file("prefabs"));
    // The prefab does have a Wheel, but under Truck, so the root name is the only wrong part of
    // the path.
    std::ofstream(dir.file("prefabs/truck.json"))
        << R"({"name": "Truck", "components": [{"type": "SfTarget", "fields": {"other": "/Car/Wheel"}}],)"
           R"( "children": [{"name": "Wheel"}]})";
    // A root named like the wrong name stands in the scene: the prefab must still not reach it.
    SceneLoad wrong =
        load(R"({"objects": [{"name": "Car", "children": [{"name": "Wheel"}]}, {"prefab": "truck"}]})",
             dir.path());
    EXPECT_FALSE(wrong);
    EXPECT_NE(wrong.error.find("no object at \"/Car/Wheel\""), std::string::npos) << wrong.error;
}

// Content files that are not regular files of sane size are refused without waiting on them.
TEST_F(SceneFileTest, RefusesFilesThatAreNotRegularOrTooLarge) {
    test::TempDir dir;
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so a loader
    // that did not look at the file type first would hang the test here.
    ASSERT_EQ(mkfifo(dir.file("fifo.json").c_str(), 0600), 0);
    // This device never comes to an end, so reading it whole would not finish.
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.json"));
    // A link to itself cannot be resolved: the system gives up with an error instead of a file.
    std::filesystem::create_symlink(dir.file("loop.json"), dir.file("loop.json"));
    for (const char* name : {"fifo.json", "zero.json", "loop.json", "missing.json"}) {
        SCOPED_TRACE(name);
        // The last argument is the name shown in messages, which is why the error begins with the
        // short name and not with the path of the temporary folder.
        SceneLoad r = SceneFile::load(*engine, dir.file(name), SceneLoadOptions{}, name);
        EXPECT_FALSE(r);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix.
        EXPECT_EQ(r.error.rfind(std::string(name) + ": cannot read ", 0), 0u) << r.error;
    }
}

TEST_F(SceneFileTest, GoodSceneLoadsWithEveryReferenceInPlace) {
    // Goes through the scene manager and its build list, unlike the tests that load from text, so
    // the scene also becomes the active one.
    ASSERT_TRUE(engine->scenes().loadSceneNow("Good"));
    Scene& s = scene();
    EXPECT_EQ(engine->scenes().activeSceneName(), "Good");
    EXPECT_EQ(engine->scenes().activeSceneIndex(), 0);

    SceneObject* hub = s.find("Hub");
    SceneObject* lamp = s.find("Lamp");
    ASSERT_TRUE(hub && lamp);
    EXPECT_EQ(hub->tag(), "Respawn");
    EXPECT_EQ(hub->layer(), 3);
    EXPECT_EQ(hub->localPosition(), (Vec3{1, 2, 3}));
    // Compared by angle with a small tolerance, because building a quaternion from Euler angles
    // rounds.
    EXPECT_LT(angleBetween(hub->localRotation(), Quat::euler(0, 90, 0)), 0.01f);
    EXPECT_EQ(hub->localScale(), (Vec3{2, 2, 2}));

    auto* t = hub->getComponent<SfTarget>();
    auto* lampTarget = lamp->getComponent<SfTarget>();
    ASSERT_TRUE(t && lampTarget);
    EXPECT_EQ(t->count, 7);
    EXPECT_FLOAT_EQ(t->speed, 2.5f);
    EXPECT_TRUE(t->flag);
    EXPECT_EQ(t->label, "hub");
    EXPECT_EQ(t->offset, (Vec3{1, 2, 3}));
    // The alpha is stored as a fraction of 255, so 128 becomes about 0.502 and not exactly one
    // half.
    EXPECT_NEAR(t->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(t->other, lamp);
    // A null in the list keeps its place as an empty element, so the elements after it do not move
    // up.
    EXPECT_EQ(t->others, (std::vector<SceneObject*>{lamp, nullptr, hub, s.find("CAR")}));
    EXPECT_EQ(t->peer, lampTarget);
    EXPECT_EQ(t->peers, (std::vector<SfTarget*>{lampTarget, t}));
    EXPECT_EQ(t->binding.target, hub);
    EXPECT_EQ(t->binding.op, "Open");
    // Ids of the file and of its prefab copies live apart; a path reaches into a copy.
    EXPECT_EQ(lampTarget->other, s.find("Street"));
    // CAR is the name this copy has in the scene, and its Wheel comes from within the copy.
    EXPECT_EQ(lampTarget->projectile, s.find("CAR")->findChild("Wheel"));

    // A reference into the templates: held out of the live tree, its own references resolved.
    ASSERT_NE(t->projectile, nullptr);
    EXPECT_EQ(t->projectile, s.findTemplate("Bullet"));
    EXPECT_FALSE(t->projectile->activeInHierarchy());
    // Compared with the template's own child, so the reference has to lead into the same tree and
    // not to some live object.
    EXPECT_EQ(t->projectile->getComponent<SfTarget>()->other, t->projectile->findChild("Tip"));

    auto* off = hub->getComponent<SfOther>();
    ASSERT_NE(off, nullptr);
    // A component switched off in the file is still created and can be found; it just does not
    // run.
    EXPECT_FALSE(off->enabled());
    EXPECT_FALSE(off->running());
    // The second argument lets the search find inactive objects, and Inner is one.
    SceneObject* inner = s.find("Inner", true);
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->activeSelf());
    EXPECT_TRUE(inner->isStatic());
    EXPECT_FALSE(hub->isStatic());
}

TEST_F(SceneFileTest, PrefabCopiesKeepTheirOwnIdsAndTakeTheInstanceOverrides) {
    ASSERT_TRUE(engine->scenes().loadSceneNow("Good"));
    // Two objects that come from one prefab, told apart by case alone: the search must not treat
    // CAR and Car as the same name.
    SceneObject* a = scene().find("CAR");
    SceneObject* b = scene().find("Car");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->localPosition(), (Vec3{5, 0, 0}));
    EXPECT_EQ(b->localPosition(), (Vec3{-5, 0, 0}));
    ASSERT_EQ(a->childCount(), 3);
    EXPECT_EQ(a->child(0)->name(), "Wheel");
    EXPECT_EQ(a->child(1)->name(), "Seat");
    EXPECT_EQ(a->child(2)->name(), "Roof");
    // The component is present on one copy and absent from the other, so what one instance has
    // does not leak into its sibling.
    EXPECT_NE(a->getComponent<SfOther>(), nullptr);
    EXPECT_EQ(b->getComponent<SfOther>(), nullptr);
    for (SceneObject* car : {a, b}) {
        SCOPED_TRACE(car->name());
        auto* body = car->getComponent<SfTarget>();
        auto* seat = car->findChild("Seat")->getComponent<SfTarget>();
        // Each reference is compared with a part of the same copy. If the copies shared one table
        // of ids, both cars would point at the same Wheel.
        EXPECT_EQ(body->other, car->findChild("Wheel"));
        EXPECT_EQ(seat->peer, body);
        // A path inside a prefab starts at the prefab's root as the prefab names it, renamed or not.
        EXPECT_EQ(seat->other, car->findChild("Wheel"));
    }
}

TEST_F(SceneFileTest, GeneratorOutputIsStaticAndExistsBeforeCreationSteps) {
    ASSERT_TRUE(engine->scenes().loadSceneNow("Good"));
    SceneObject* blocks = scene().find("Blocks");
    ASSERT_NE(blocks, nullptr);
    // Two rows of three columns.
    ASSERT_EQ(blocks->childCount(), 6);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The name gives the row first and then the column, both counted from 0.
            SceneObject* cell = blocks->findChild("Cell_" + std::to_string(r) + "_" + std::to_string(c));
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(cell->isStatic());
            EXPECT_TRUE(cell->activeInHierarchy());
            EXPECT_NE(cell->getComponent<SfOther>(), nullptr);  // copied from the template
            // Columns run along x and rows along z, 4 apart, so Cell_1_2 belongs near x = 8 and z
            // = 4. The tolerance leaves room for a shift of up to half a unit.
            EXPECT_NEAR(cell->localPosition().x, 4.0f * float(c), 0.5f);
            EXPECT_NEAR(cell->localPosition().z, 4.0f * float(r), 0.5f);
        }
    }
    // Had the generator run after the creation steps, this would be 0; had awake() not run, it
    // would be -1.
    EXPECT_EQ(blocks->getComponent<SfTarget>()->childrenAtAwake, 6);
}

TEST_F(SceneFileTest, GeneratorOutputDependsOnlyOnTheSeed) {
    // Loads the same grid anew with the given seed and returns where its cells ended up. Only the
    // seed differs between calls.
    auto positions = [&](int seed) {
        std::string text = R"({"objects": [{"name": "G", "components": [{"type": "GridGenerator", "fields":
            {"rows": 3, "columns": 3, "jitter": 1, "seed": )" +
                           std::to_string(seed) + "}}]}]}";
        SceneLoad r = load(text);
        EXPECT_TRUE(r) << r.error;
        std::vector<Vec3> out;
        // A failed EXPECT does not leave the function, and ASSERT cannot be used in one that
        // returns a value, so the roots are touched only after a good load.
        if (r)
            for (SceneObject* c : r.roots[0]->children()) out.push_back(c->localPosition());
        return out;
    };
    // Both loads use the same engine, so equal lists also show that the first load left nothing
    // behind that shifts the second.
    EXPECT_EQ(positions(4), positions(4));
    EXPECT_NE(positions(4), positions(5));
}

TEST_F(SceneFileTest, PrefabLoadsAsATemplateOfARunningScene) {
    std::string error;
    // Adds the prefab to the scene as a template: it can be found by its name, but stays inactive
    // and runs no creation steps until it is copied.
    SceneObject* car = loadPrefab(scene(), "car", error, kGood);
    ASSERT_NE(car, nullptr) << error;
    EXPECT_EQ(scene().findTemplate("Car"), car);
    EXPECT_FALSE(car->activeInHierarchy());
    EXPECT_TRUE(gAwake.empty());
    EXPECT_EQ(car->getComponent<SfTarget>()->other, car->findChild("Wheel"));

    SceneObject* copy = scene().instantiate(car);
    EXPECT_TRUE(copy->activeInHierarchy());
    // The copy must refer to its own Wheel. A plain copy of the pointer would still lead to the
    // template's child.
    EXPECT_EQ(copy->getComponent<SfTarget>()->other, copy->findChild("Wheel"));

    // Failure comes back as null with the reason in error. The message has no "t.json: object ..."
    // in front, since no scene file asked for this prefab.
    EXPECT_EQ(loadPrefab(scene(), "nope", error, kGood), nullptr);
    EXPECT_EQ(error, "prefab \"nope\": there is no file prefabs/nope.json");
}

TEST_F(SceneFileTest, SteppedLoadBuildsInChunksWithRisingProgress) {
    std::string text = R"({"objects": [)";
    // A thousand roots with one child each give 2000 objects, enough work to be spread over many
    // steps. The comma goes before each element but the first.
    for (int i = 0; i < 1000; ++i)
        text += std::string(i ? "," : "") + R"({"name": "O", "children": [{"name": "C"}]})";
    text += "]}";
    SceneLoadOptions o;
    // Keeps the finished objects out of play, so the roots are still inactive when they are taken
    // over below.
    o.goLive = false;
    SceneFile f(*engine, "big.json", o);
    // The order matters: parse the text, step until it reports the end, and only then take the
    // result.
    ASSERT_TRUE(f.parse(text));
    // The first value is read before any step. The loop then gives step a time budget of zero,
    // which must still get some work done on each call, or it would never end.
    std::vector<float> seen{f.progress()};
    while (!f.step(std::chrono::nanoseconds(0))) seen.push_back(f.progress());
    // The loop records progress only after a step that left work over, so the value after the last
    // step is added here.
    seen.push_back(f.progress());
    // One long step would leave just two values, so more than ten show that the work really was
    // split up.
    EXPECT_GT(seen.size(), 10u);
    // Equal neighbours are allowed: a step may finish work too small to move the number, but
    // progress must not fall.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    SceneLoad r = f.take();
    ASSERT_TRUE(r);
    EXPECT_EQ(r.roots.size(), 1000u);
    EXPECT_FALSE(r.roots[0]->activeInHierarchy());
}

TEST(ContentCheck, ReportsEveryBrokenFileAndFailsOnlyThen) {
    std::ostringstream good;
    // The result serves as an exit code and is not a count: three problems in the broken folder
    // still give 1.
    EXPECT_EQ(checkContent(kGood, good), 0) << good.str();
    EXPECT_EQ(good.str(), "check-content: checking " + kGood +
                              "\ncheck-content: 1 scene, 1 prefab, 0 problems in " + kGood + "\n");

    std::ostringstream bad;
    EXPECT_EQ(checkContent(kBroken, bad), 1);
    // The whole report is compared, which fixes its order as well: scenes come before prefabs, and
    // the totals close it. One bad file does not keep the others from being checked.
    EXPECT_EQ(bad.str(), "check-content: checking " + kBroken +
                             "\n"
                             "scenes/bad.json: object 'A': component SfTarget: field 'other': no object or "
                             "component has the id "
                             "\"ghost\"\n"
                             "prefabs/badfield.json: object 'Bad': component SfTarget: field 'count': "
                             "expected an integer, found "
                             "string \"seven\"\n"
                             "prefabs/loop.json: object 'Loop/children[0]': prefab \"loop\" contains itself\n"
                             "check-content: 2 scenes, 2 prefabs, 3 problems in " +
                             kBroken + "\n");
}

// What would stop the check itself (a link loop, a FIFO) is one problem among the others, and a game
// with nothing in its build list cannot start.
TEST(ContentCheck, RefusesOddFilesAndAnEmptyBuildList) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("scenes"));
    fs::create_directories(dir.file("prefabs"));
    // This is valid JSON of the right shape, so the only thing wrong with it is that it lists no
    // scene.
    std::ofstream(dir.file("scenes/build.json")) << R"({"scenes": []})";
    fs::create_symlink(dir.file("scenes/loop.json"), dir.file("scenes/loop.json"));
    ASSERT_EQ(mkfifo(dir.file("prefabs/fifo.json").c_str(), 0600), 0);
    std::ostringstream out;
    EXPECT_EQ(checkContent(dir.path(), out), 1);
    const std::string text = out.str();
    EXPECT_NE(text.find("scenes/build.json: the build list is empty"), std::string::npos) << text;
    EXPECT_NE(text.find("scenes/loop.json: not a regular file"), std::string::npos) << text;
    EXPECT_NE(text.find("prefabs/fifo.json: not a regular file"), std::string::npos) << text;
    // One problem each for the empty list, the link and the FIFO, so none of them kept the check
    // from reaching the others.
    EXPECT_NE(text.find("3 problems"), std::string::npos) << text;
}

}  // namespace
}  // namespace nr::test

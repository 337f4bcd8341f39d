// Scenario files: splitting lines into arguments and the grammar and resolution of paths.

#include "EngineFixture.h"

#include "platform/scenario/ScenarioError.h"
#include "platform/scenario/ScenarioPath.h"
#include "platform/scenario/ScenarioProbe.h"
#include "platform/scenario/ScenarioTokenizer.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nr::test {
namespace {

// A row expects either tokens or an error. When error is set, tokens stays empty in the table and
// the loop checks for an empty result directly.
struct TokenCase {
    const char* line;
    std::vector<std::string> tokens;  // "\"x" marks a token that was quoted
    const char* error;                // substring of the error, or nullptr
};

// Folds the quoted flag into the text so that a whole line compares as one vector of strings. Only
// an opening mark is added, so an empty quoted argument shows as a lone quote. The mark can't be
// mistaken for content of an unquoted token, because the tokenizer is expected to refuse a quote
// inside one.
std::vector<std::string> shown(const ScenarioLine& l) {
    std::vector<std::string> out;
    for (const auto& t : l.tokens) out.push_back(t.quoted ? "\"" + t.text : t.text);
    return out;
}

TEST(ScenarioTokenizer, SplitsQuotesEscapesAndComments) {
    const TokenCase cases[] = {
        {"", {}, nullptr},
        {"   \t ", {}, nullptr},
        {"# a comment", {}, nullptr},
        {"wait 1.5", {"wait", "1.5"}, nullptr},
        {"  wait-frames   3  ", {"wait-frames", "3"}, nullptr},
        {"wait 2 # two seconds", {"wait", "2"}, nullptr},
        {"expect scene \"VokNightCity free  mode\"",
         {"expect", "scene", "\"VokNightCity free  mode"},
         nullptr},
        {"press \"@Vok52MyGameManager.levels[3]/Robot Position\"",
         {"press", "\"@Vok52MyGameManager.levels[3]/Robot Position"},
         nullptr},
        // A '#' inside an argument is part of it: child numbers need no quotes.
        {"activate @T.levels[3]/#4", {"activate", "@T.levels[3]/#4"}, nullptr},
        {"expect text L \"say \\\"hi\\\" \\\\ bye\"",
         {"expect", "text", "L", "\"say \"hi\" \\ bye"},
         nullptr},
        {"expect text L \"\"", {"expect", "text", "L", "\""}, nullptr},
        {"expect text L \"# not a comment\"", {"expect", "text", "L", "\"# not a comment"}, nullptr},
        {"x\t\"a\"\t\"b\"", {"x", "\"a", "\"b"}, nullptr},
        {"expect text L \"open", {}, "not closed"},
        {"expect text L \"a\\nb\"", {}, "unknown escape"},
        {"expect text L \"a\"b", {}, "blank must follow"},
        {"expect text L a\"b\"", {}, "quote inside an argument"},
    };
    for (const auto& c : cases) {
        // Adds the input line to a failure message, since all rows share the same assertions
        // below.
        SCOPED_TRACE(c.line);
        ScenarioLine l = tokenizeScenarioLine(c.line);
        if (c.error) {
            EXPECT_NE(l.error.find(c.error), std::string::npos) << l.error;
            // A refused line must give no tokens at all, not the ones read before the fault. The
            // row ending in "open has three good arguments ahead of the unclosed quote, and they
            // must be dropped too.
            EXPECT_TRUE(l.tokens.empty());
        } else {
            EXPECT_EQ(l.error, "");
            EXPECT_EQ(shown(l), c.tokens);
        }
    }
}

// --- path grammar --------------------------------------------------------------------------------

std::string describe(const ScenarioPath& p) {
    // Writes the head first, then each step in order after a blank, so one string comparison
    // covers the kind, name and number of every part. "P/#0/#12//Deep/Leaf" becomes root(P) #0 #12
    // any(Deep) child(Leaf).
    std::string s;
    switch (p.head()) {
        case ScenarioPath::Head::Anywhere:
            s = "any(" + p.name() + ")";
            break;
        case ScenarioPath::Head::Root:
            s = "root(" + p.name() + ")";
            break;
        case ScenarioPath::Head::Type:
            s = "type(" + p.name();
            // A negative index means that none was written, so 0 is a real index and must be
            // printed. "@T[1].f[0]" gives type(T[1].f[0]), while "@T" gives just type(T).
            if (p.typeIndex() >= 0) s += "[" + std::to_string(p.typeIndex()) + "]";
            if (!p.field().empty()) s += "." + p.field();
            if (p.fieldIndex() >= 0) s += "[" + std::to_string(p.fieldIndex()) + "]";
            s += ")";
            break;
    }
    for (const auto& st : p.steps()) {
        switch (st.kind) {
            case ScenarioPath::StepKind::Child:
                s += " child(" + st.name + ")";
                break;
            case ScenarioPath::StepKind::Index:
                s += " #" + std::to_string(st.index);
                break;
            case ScenarioPath::StepKind::Descendant:
                s += " any(" + st.name + ")";
                break;
        }
    }
    return s;
}

TEST(ScenarioPath, GrammarOfEveryForm) {
    // Exactly one of parsed and error is set in a row, and parsed selects which check runs.
    struct Case {
        const char* path;
        const char* parsed;  // describe() of the result, or nullptr when it must be refused
        const char* error;   // substring of the refusal
    };
    // The slashes decide how a plain name is read: alone, "Cube2" may match anywhere, but as soon
    // as a step follows, as in "A/B/C", the first name must be a root. A double slash searches
    // below the part before it.
    const Case cases[] = {
        {"Cube2", "any(Cube2)", nullptr},
        {"Robot Position", "any(Robot Position)", nullptr},
        {"A/B/C", "root(A) child(B) child(C)", nullptr},
        {"@Vok52GAME_MANAGER", "type(Vok52GAME_MANAGER)", nullptr},
        {"@T[2]", "type(T[2])", nullptr},
        {"@Vok52GAME_MANAGER.GameWin", "type(Vok52GAME_MANAGER.GameWin)", nullptr},
        {"@Vok52MyGameManager.levels[3]", "type(Vok52MyGameManager.levels[3])", nullptr},
        {"@T[1].f[0]", "type(T[1].f[0])", nullptr},
        {"@Vok52MyGameManager.levels[3]/#4", "type(Vok52MyGameManager.levels[3]) #4", nullptr},
        {"@Vok52MyGameManager.levels[3]//Cube2", "type(Vok52MyGameManager.levels[3]) any(Cube2)", nullptr},
        {"@M.levels[3]/Robot Position", "type(M.levels[3]) child(Robot Position)", nullptr},
        {"P/#0/#12//Deep/Leaf", "root(P) #0 #12 any(Deep) child(Leaf)", nullptr},
        {"", nullptr, "empty"},
        {"/A", nullptr, "starts with '/'"},
        {"A/", nullptr, "ends with '/'"},
        {"A///B", nullptr, "more than two '/'"},
        {"#3", nullptr, "needs an object before it"},
        {"A/#x", nullptr, "whole number"},
        {"A/#-1", nullptr, "whole number"},
        {"A//#1", nullptr, "named, not numbered"},
        {"@", nullptr, "class name"},
        {"@T[", nullptr, "not closed"},
        {"@T[a]", nullptr, "whole number"},
        {"@T.", nullptr, "field name"},
        {"@T.f[1]x", nullptr, "unexpected \"x\""},
        {"@T.f.g", nullptr, "unexpected \".g\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.parsed) {
            EXPECT_EQ(describe(ScenarioPath::parse(c.path)), c.parsed);
        } else {
            // The message has to be checked as well as the throw, so EXPECT_THROW would not be
            // enough. ADD_FAILURE does not throw or leave the loop, so the remaining rows still
            // run.
            try {
                ScenarioPath::parse(c.path);
                ADD_FAILURE() << "accepted";
            } catch (const ScenarioError& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
        }
    }
}

// --- resolution ------------------------------------------------------------------------------------

// Probe (ScenarioProbe: targets [A, B], target B, display Label)
// Level/A, Level/B/Deep (off)/Cube2, Level/B/Twin, Level/Twin, Level/Label (Text)
// Off (off, ScenarioProbe)
class ScenarioPathResolve : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* probe = scene().createObject("Probe")->addComponent<ScenarioProbe>();
        SceneObject* level = scene().createObject("Level");
        // Creation order matters: the tests number children by it. Under Level, A is #0, B is #1,
        // Twin is #2 and Label is #3, so "Level/#1/#0" leads to Deep.
        a = scene().createObject("A", level);
        b = scene().createObject("B", level);
        SceneObject* deep = scene().createObject("Deep", b);
        cube = scene().createObject("Cube2", deep);
        // Cube2 itself is never switched off; it is inactive only through its parent. Finding it
        // by name therefore shows that the search goes down into inactive branches.
        deep->setActive(false);
        scene().createObject("Twin", b);
        scene().createObject("Twin", level);
        label = scene().createObject("Label", level);
        label->addComponent<Text>();
        probe->targets = {a, b};
        probe->target = b;
        probe->display = label->getComponent<Text>();
        SceneObject* off = scene().createObject("Off");
        // The list holds one null element instead of being empty, so index 0 is within bounds and
        // the lookup gets as far as reporting the null.
        off->addComponent<ScenarioProbe>()->targets = {nullptr};
        // Leaves Probe as the only active carrier, which lets "@ScenarioProbe" resolve without an
        // index. An explicit index counts inactive carriers too, so [1] is Off.
        off->setActive(false);
    }
    // Both parsing and resolving can throw, so callers see faults of the path and failed lookups
    // through this one call.
    SceneObject* resolve(const std::string& p) { return ScenarioPath::parse(p).resolve(*engine); }

    SceneObject *a = nullptr, *b = nullptr, *cube = nullptr, *label = nullptr;
};

TEST_F(ScenarioPathResolve, FindsOneObjectOrSaysWhichPartFailed) {
    // A row sets either found or error. The missing flag only matters for error rows, where it
    // selects the exception type that must arrive.
    struct Case {
        const char* path;
        const char* found;  // path() of the object found, or nullptr
        const char* error;  // substring of the message
        bool missing;       // ScenarioMissing (not found / several) rather than a fault of the path
    };
    // Names must be unique within the range searched: "Twin" alone matches two objects and is
    // refused, while "@ScenarioProbe.targets[1]/Twin" looks only at the children of B. For a
    // failing path the message names the prefix up to the failing step, so "Level/#9/D" is
    // reported at "Level/#9".
    const Case cases[] = {
        {"Cube2", "Level/B/Deep/Cube2", nullptr, false},  // inactive objects are found by name
        {"Level/B/Deep/Cube2", "Level/B/Deep/Cube2", nullptr, false},
        {"Level//Cube2", "Level/B/Deep/Cube2", nullptr, false},
        {"Level/#1/#0", "Level/B/Deep", nullptr, false},
        {"@Text", "Level/Label", nullptr, false},
        {"@ScenarioProbe", "Probe", nullptr, false},  // two carriers, one of them active
        {"@ScenarioProbe[1]", "Off", nullptr, false},
        {"@ScenarioProbe.target", "Level/B", nullptr, false},
        {"@ScenarioProbe.display", "Level/Label", nullptr, false},  // a component reference: its object
        {"@ScenarioProbe.targets[1]/Twin", "Level/B/Twin", nullptr, false},
        {"@ScenarioProbe.targets[0]", "Level/A", nullptr, false},
        {"Nobody", nullptr, "no object called \"Nobody\"", true},
        {"Twin", nullptr, "2 objects are called \"Twin\": \"Level/B/Twin\", \"Level/Twin\"", true},
        {"B", "Level/B", nullptr, false},
        {"B/Twin", nullptr, "no root object called \"B\" (objects of that name: \"Level/B\")", true},
        {"Level/C", nullptr, "\"Level\" has no child called \"C\" (its children: \"Level/A\", \"Level/B\"",
         true},
        {"Level/C/D", nullptr, "path \"Level/C/D\", at \"Level/C\": \"Level\" has no child called \"C\"",
         true},
        {"Level/#9/D", nullptr, "at \"Level/#9\": \"Level\" has 4 children", true},
        {"Level//Twin", nullptr, "2 objects under \"Level\" are called \"Twin\"", true},
        {"Level/A//X", nullptr, "nothing under \"Level/A\" is called \"X\"", true},
        {"@ScenarioProbe[2]", nullptr, "only 2 objects carry ScenarioProbe", true},
        {"@ScenarioProbe[1].targets[0]", nullptr, "is null", true},
        {"@ScenarioProbe.targets[2]", nullptr, "has 2 elements", true},
        {"@NoSuchClass", nullptr, "no class called \"NoSuchClass\"", false},
        {"@ScenarioProbe.nothing", nullptr, "has no field \"nothing\"", false},
        {"@ScenarioProbe.count", nullptr, "not a reference", false},
        {"@ScenarioProbe.targets", nullptr, "is a list", false},
        {"@ScenarioProbe.target[0]", nullptr, "is not a list", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            SceneObject* o = resolve(c.path);
            if (c.found)
                EXPECT_EQ(o->path(), c.found);
            else
                ADD_FAILURE() << "found " << o->path();
        } catch (const ScenarioMissing& e) {
            // Handlers are tried in order, so this one has to stay ahead of the ScenarioError
            // handler: if ScenarioMissing derives from it, swapping them would send every failed
            // lookup to the wrong check.
            EXPECT_TRUE(c.missing) << e.what();
            // Rows that expect an object have a null error, which must not reach find(); an
            // exception there is reported as a plain failure.
            if (c.error)
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            else
                ADD_FAILURE() << e.what();
        } catch (const ScenarioError& e) {
            // Reached for faults in the path itself, such as an unknown class or an index on a
            // field that is not a list. Those rows have missing set to false.
            EXPECT_FALSE(c.missing) << e.what();
            if (c.error)
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            else
                ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(ScenarioPathResolve, SeveralActiveCarriersAreAmbiguousAndPersistentObjectsCount) {
    // Off is still inactive at this point, so the lookup has to return inactive objects; its
    // result is dereferenced at once. Activating it makes two active carriers, and the bare class
    // form must then refuse to choose.
    engine->scene().find("Off", true)->setActive(true);
    try {
        resolve("@ScenarioProbe");
        ADD_FAILURE() << "two active carriers accepted";
    } catch (const ScenarioMissing& e) {
        EXPECT_NE(std::string(e.what()).find("2 active objects carry ScenarioProbe: \"Probe\", \"Off\""),
                  std::string::npos)
            << e.what();
    }
    // Objects kept across loads are found like the scene's own; destroyed ones and templates are not.
    SceneObject* kept = scene().createObject("Kept");
    // The object moves to the persistent scene but keeps its identity: the same pointer must be
    // found by name, and its scene() must now be the persistent one.
    engine->keepAcrossLoads(kept);
    EXPECT_EQ(resolve("Kept"), kept);
    EXPECT_EQ(resolve("Kept")->scene(), &engine->persistentScene());
    Component::destroy(a);
    // A frame runs between the destroy call and the checks, so the test requires A to be gone only
    // after that frame. The pointer a is not used again.
    frames(1);
    EXPECT_THROW(resolve("A"), ScenarioMissing);
    // Child numbers are current positions, not fixed ids: with A gone, B moves from #1 to #0.
    EXPECT_EQ(resolve("Level/#0"), b);
}

}  // namespace
}  // namespace nr::test

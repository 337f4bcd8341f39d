/*
 * Evaluates one check of a scenario: evaluate() finds the rule for the first word in kChecks,
 * compares the number of remaining words with the rule's limits and calls its function. That
 * function reads the engine's present state and returns a CheckOutcome with the verdict, the
 * expected text and the found text, so a failure can say what was there instead. A condition that
 * does not hold is an ordinary outcome, while a question that cannot be asked, such as the text of
 * an object without a Text, throws a ScenarioError. numberCheck() serves the checks on single
 * numbers, so they share one way of parsing and showing them.
 */
#include "platform/scenario/ScenarioChecks.h"

#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/scenario/ScenarioError.h"
#include "platform/scenario/ScenarioPath.h"
#include "platform/scenario/ScenarioValues.h"
#include "platform/scene/FieldTraits.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <cmath>
#include <set>

namespace nr {

namespace {

using Args = std::vector<ScenarioToken>;

// What a check may look at. consoleFrom is a position in the console's output: checkConsole
// searches from there on, so earlier lines do not count.
struct Ctx {
    Engine& engine;
    size_t consoleFrom;
};

// The checks use the result at once without a null test, so they rely on resolve() to give an
// object or throw.
SceneObject* objectAt(const Ctx& c, const ScenarioToken& t) {
    return ScenarioPath::parse(t.text).resolve(c.engine);
}

// Whole numbers as integers (counts, settings); others to six significant digits, so a float field
// shows 0.1 and not the double it widens to.
std::string num(double v) {
    // The bound keeps the cast within the range of long long. Infinity equals its own floor but
    // fails the bound, so it takes the general format.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<long long>(v));
    return fmt::format("{:.6g}", v);
}

// A tolerance is shown only when the file gave one.
std::string expectedNumber(const ExpectedNumber& e, double givenTolerance) {
    // A range shows its two ends alone, even when a tolerance was given.
    if (e.range) return num(e.lo) + ".." + num(e.hi);
    return givenTolerance >= 0 ? e.text + " (within " + num(givenTolerance) + ")" : e.text;
}

// `tolerance` decides the match and givenTolerance only the wording; its default of -1 means the
// scenario named none, so a built-in tolerance stays out of the report.
CheckOutcome numberCheck(double found, const ScenarioToken& expected, double tolerance, const char* what,
                         double givenTolerance = -1) {
    ExpectedNumber e = parseExpectedNumber(expected, what);
    return {e.matches(found, tolerance), expectedNumber(e, givenTolerance), num(found)};
}

// Why an object is not active in the hierarchy: the first object up the tree that is switched off.
std::string inactiveReason(const SceneObject* o) {
    for (const SceneObject* p = o; p; p = p->parent())
        if (!p->activeSelf())
            return p == o ? "inactive" : "inactive (" + inQuotes(p->path()) + " is switched off)";
    return "inactive";
}

// A missing component is an error in the scenario's question, so it throws instead of counting as
// a value that differs.
template <class T>
T& widget(SceneObject* o, const char* what) {
    T* w = o->getComponent<T>();
    if (!w) throw ScenarioError(inQuotes(o->path()) + " has no " + what);
    return *w;
}

CheckOutcome checkScene(const Ctx& c, const Args& a) {
    const std::string& now = c.engine.scenes().activeSceneName();
    return {now == a[0].text, "scene " + inQuotes(a[0].text), "scene " + inQuotes(now)};
}

CheckOutcome checkActive(const Ctx& c, const Args& a, bool want) {
    SceneObject* o = objectAt(c, a[0]);
    bool is = o->activeInHierarchy();
    return {is == want, want ? "active" : "inactive", is ? "active" : inactiveReason(o)};
}

CheckOutcome checkPressable(const Ctx& c, const Args& a, bool want) {
    SceneObject* o = objectAt(c, a[0]);
    Button& b = widget<Button>(o, "Button");
    bool is = b.pressable();
    std::string found = "pressable";
    // The reasons are tried from the hierarchy down to the button, and the last is reached by
    // elimination. A new condition in Button::pressable() would need its own branch here, or it
    // would be reported as "not interactable".
    if (!is) {
        if (!o->activeInHierarchy())
            found = "not pressable: " + inactiveReason(o);
        else if (!b.enabled())
            found = "not pressable: the Button is disabled";
        else
            found = "not pressable: not interactable";
    }
    return {is == want, want ? "pressable" : "not pressable", found};
}

CheckOutcome checkText(const Ctx& c, const Args& a) {
    SceneObject* o = objectAt(c, a[0]);
    const std::string& shown = widget<Text>(o, "Text").text;
    return {shown == a[1].text, inQuotes(a[1].text), inQuotes(shown)};
}

CheckOutcome checkValue(const Ctx& c, const Args& a) {
    SceneObject* o = objectAt(c, a[0]);
    // -1 stands for a tolerance not given, and a negative one in the file counts the same.
    // Matching then uses 1e-4, and the report shows "0.5"; with 0.1 given it shows "0.5 (within
    // 0.1)".
    const double given = a.size() > 2 ? parseNumberArg(a[2], "tolerance") : -1;
    const double tol = given >= 0 ? given : 1e-4;
    // The slider is asked first, so an object with both a Slider and an Image is judged by its
    // slider.
    if (auto* s = o->getComponent<Slider>()) return numberCheck(s->value(), a[1], tol, "value", given);
    if (auto* img = o->getComponent<Image>()) {
        // An image that is not filled makes the check fail, not throw. The expected value is still
        // parsed for the report.
        if (!img->filled) {
            ExpectedNumber e = parseExpectedNumber(a[1], "value");
            return {false, "fill amount " + expectedNumber(e, given), "an image that is not filled"};
        }
        return numberCheck(img->fillAmount(), a[1], tol, "value", given);
    }
    throw ScenarioError(inQuotes(o->path()) + " has no Slider or filled Image");
}

bool isVectorKind(FieldKind k) {
    return k == FieldKind::Vec2 || k == FieldKind::Vec3 || k == FieldKind::Color;
}

// Compares number by number, so spacing and spelling do not matter: "1 2 3" matches "1.00005 2 3",
// since 0.00005 is within 1e-4. A different count, as in "1 2", or a part that is not a number
// fails.
bool vectorMatches(const std::string& found, const std::string& expected) {
    ScenarioLine f = tokenizeScenarioLine(found), e = tokenizeScenarioLine(expected);
    if (f.tokens.size() != e.tokens.size()) return false;
    for (size_t i = 0; i < f.tokens.size(); ++i) {
        auto x = numberIn(f.tokens[i].text), y = numberIn(e.tokens[i].text);
        if (!x || !y || std::fabs(*x - *y) > 1e-4) return false;
    }
    return true;
}

CheckOutcome checkField(const Ctx& c, const Args& a) {
    // The number of arguments tells the two forms apart: TYPE.FIELD V asks for a field shared by
    // the class, PATH TYPE.FIELD V for a field of a component on that object.
    if (a.size() == 2) {
        FieldName fn = parseFieldName(a[0]);
        if (fn.index >= 0) throw ScenarioError("a shared field has no elements: " + inQuotes(fn.text));
        const SharedFieldInfo* sf = classNamed(fn.type).sharedField(fn.field);
        if (!sf) throw ScenarioError("class " + fn.type + " has no shared field " + inQuotes(fn.field));
        auto text = sf->text();
        if (!text) throw ScenarioError(fn.text + " has no text form to compare");
        return {valueMatches(*text, a[1]), a[1].text, *text};
    }
    SceneObject* o = objectAt(c, a[0]);
    FieldName fn = parseFieldName(a[1]);
    Component& comp = componentOn(o, fn.type);
    const FieldInfo& f = fieldOf(comp, fn);
    // A negative index means that no element was named; element 0 is read then.
    auto text = f.text(&comp, fn.index < 0 ? 0 : fn.index);
    if (!text) throw ScenarioError(fn.text + " has no text form to compare");
    // The field's kind picks the comparison: text must be equal to the letter, vectors and colours
    // go number by number, and the rest is left to valueMatches().
    bool ok;
    if (f.kind == FieldKind::Text)
        ok = *text == a[2].text;
    else if (isVectorKind(f.kind))
        ok = vectorMatches(*text, a[2].text);
    else
        ok = valueMatches(*text, a[2]);
    bool showQuoted = f.kind == FieldKind::Text || f.kind == FieldKind::Custom;
    return {ok, showQuoted ? inQuotes(a[2].text) : a[2].text, showQuoted ? inQuotes(*text) : *text};
}

CheckOutcome checkSetting(const Ctx& c, const Args& a) {
    int v = c.engine.settings().getInt(a[0].text);
    // Settings are whole numbers, hence the tolerance of 0. The key is put before both texts
    // afterwards, so the report reads "KEY = 3" on either side.
    CheckOutcome out = numberCheck(v, a[1], 0, "setting value");
    out.expected = a[0].text + " = " + out.expected;
    out.found = a[0].text + " = " + out.found;
    return out;
}

CheckOutcome checkConsole(const Ctx& c, const Args& a) {
    const auto& lines = console().lines();
    if (console().contains(a[0].text, c.consoleFrom)) return {true, inQuotes(a[0].text), inQuotes(a[0].text)};
    // Lines written since the mark, capped at those the console holds. An empty list gives 0, so
    // lines.back() below is reached only when there is a line.
    size_t n = std::min(lines.size(), console().mark() - c.consoleFrom);
    std::string found = n == 0 ? "no console line since the start"
                               : "no such line among " + std::to_string(n) +
                                     " (the last: " + inQuotes(lines.back().text) + ")";
    return {false, "console line " + inQuotes(a[0].text), found};
}

std::string eventsSent(const Analytics& an) {
    // The set sorts the names and drops repeats, so an event sent five times is listed once. The
    // list ends with dots after eight names, to keep the report short.
    std::set<std::string> names(an.sent().begin(), an.sent().end());
    if (names.empty()) return "no events sent";
    std::string s = "events sent: ";
    size_t i = 0;
    for (const auto& n : names) {
        if (i == 8) {
            s += ", ...";
            break;
        }
        s += (i++ ? ", " : "") + inQuotes(n);
    }
    return s;
}

CheckOutcome checkEvent(const Ctx& c, const Args& a) {
    const Analytics& an = c.engine.analytics();
    if (an.count(a[0].text) > 0) return {true, "event " + inQuotes(a[0].text), "sent"};
    return {false, "event " + inQuotes(a[0].text), eventsSent(an)};
}

// The number of times sent has to match with tolerance 0, whereas checkEvent is content with one
// or more.
CheckOutcome checkCountEvent(const Ctx& c, const Args& a) {
    int n = c.engine.analytics().count(a[0].text);
    CheckOutcome out = numberCheck(n, a[1], 0, "count");
    out.expected = out.expected + " × " + inQuotes(a[0].text);
    out.found = out.found + " × " + inQuotes(a[0].text);
    return out;
}

std::string vec(Vec3 v) {
    return num(v.x) + " " + num(v.y) + " " + num(v.z);
}

CheckOutcome checkPosition(const Ctx& c, const Args& a) {
    SceneObject* o = objectAt(c, a[0]);
    Vec3 want{float(parseNumberArg(a[1], "X")), float(parseNumberArg(a[2], "Y")),
              float(parseNumberArg(a[3], "Z"))};
    double tol = a.size() > 4 ? parseNumberArg(a[4], "tolerance") : 0.01;
    Vec3 at = o->position();
    // Each axis is tested by itself, so the tolerance spans a box, not a ball: with a tolerance of
    // 1, an object off by 1 on all three axes passes although it is about 1.73 away. checkNear
    // measures the straight distance instead.
    bool ok =
        std::fabs(at.x - want.x) <= tol && std::fabs(at.y - want.y) <= tol && std::fabs(at.z - want.z) <= tol;
    return {ok, vec(want) + " (within " + num(tol) + ")", vec(at)};
}

CheckOutcome checkNear(const Ctx& c, const Args& a) {
    SceneObject* o = objectAt(c, a[0]);
    SceneObject* p = objectAt(c, a[1]);
    double tol = a.size() > 2 ? parseNumberArg(a[2], "tolerance") : 0.5;
    Vec3 d = o->position() - p->position();
    // The factors are widened to double before multiplying, so the squares are not rounded to
    // float.
    double dist = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    return {dist <= tol, "within " + num(tol) + " of " + inQuotes(p->path()),
            num(dist) + " apart (" + vec(o->position()) + " and " + vec(p->position()) + ")"};
}

CheckOutcome checkTimescale(const Ctx& c, const Args& a) {
    return numberCheck(c.engine.time().timeScale(), a[0], 1e-4, "time scale");
}

// Only labels and buttons count, and the whole text has to match; boxes and textures are passed
// over. The second loop runs only after a miss, to list up to eight texts of the last frame for
// the report.
CheckOutcome checkGui(const Ctx& c, const Args& a) {
    const auto& items = c.engine.gui().lastFrame();
    for (const GuiItem& it : items)
        if ((it.kind == GuiKind::Label || it.kind == GuiKind::Button) && it.text == a[0].text)
            return {true, inQuotes(a[0].text), inQuotes(a[0].text)};
    std::string found;
    size_t shown = 0;
    for (const GuiItem& it : items) {
        if (it.kind != GuiKind::Label && it.kind != GuiKind::Button) continue;
        if (shown == 8) {
            found += ", ...";
            break;
        }
        found += (shown++ ? ", " : "") + inQuotes(it.text);
    }
    return {false, "a GUI label or button " + inQuotes(a[0].text),
            shown ? "the last frame drew " + found : "the last frame drew no label or button"};
}

// An object may show several pictures through different components. One matching name is enough,
// and after a miss the report lists all the names collected.
CheckOutcome checkPicture(const Ctx& c, const Args& a) {
    SceneObject* o = objectAt(c, a[0]);
    std::vector<std::string> shown;
    if (auto* img = o->getComponent<Image>()) shown.push_back(img->sprite);
    // Other picture-showing components name their picture in a text field called "texture".
    for (const auto& comp : o->components()) {
        // Images are passed over because the object's Image was read above, and destroyed
        // components because they no longer count.
        if (comp->destroyed() || dynamic_cast<Image*>(comp.get())) continue;
        const FieldInfo* f = comp->classInfo().field("texture");
        // A "texture" field that is a list or not text does not name a single picture, so it is
        // ignored.
        if (!f || f->kind != FieldKind::Text || f->list) continue;
        if (auto t = f->text(comp.get(), 0)) shown.push_back(*t);
    }
    if (shown.empty()) throw ScenarioError(inQuotes(o->path()) + " has no Image or texture");
    std::string found;
    for (const auto& s : shown) {
        if (s == a[1].text) return {true, inQuotes(a[1].text), inQuotes(s)};
        found += (found.empty() ? "" : ", ") + inQuotes(s);
    }
    return {false, inQuotes(a[1].text), found};
}

CheckOutcome checkVolume(const Ctx& c, const Args& a) {
    return numberCheck(c.engine.audio().masterVolume(), a[0], 1e-4, "volume");
}

// One row of the table of checks. The limits leave out the check's own name: "value PATH V" has 2
// arguments and a tolerance makes it 3. `run` is a plain function pointer, so a lambda used here
// cannot capture anything.
struct CheckRule {
    std::string_view name;
    size_t minArgs, maxArgs;
    std::string_view usage;
    CheckOutcome (*run)(const Ctx&, const Args&);
};

// isCheck(), evaluate() and the list in the "unknown check" message all read this table, so a new
// row is enough to make a check known. That list follows the order of the rows.
const CheckRule kChecks[] = {
    {"scene", 1, 1, "scene NAME", checkScene},
    {"active", 1, 1, "active PATH", [](const Ctx& c, const Args& a) { return checkActive(c, a, true); }},
    {"inactive", 1, 1, "inactive PATH", [](const Ctx& c, const Args& a) { return checkActive(c, a, false); }},
    {"pressable", 1, 1, "pressable PATH",
     [](const Ctx& c, const Args& a) { return checkPressable(c, a, true); }},
    {"not-pressable", 1, 1, "not-pressable PATH",
     [](const Ctx& c, const Args& a) { return checkPressable(c, a, false); }},
    {"text", 2, 2, "text PATH \"TEXT\"", checkText},
    {"value", 2, 3, "value PATH V [TOL]", checkValue},
    {"field", 2, 3, "field [PATH] TYPE.FIELD V", checkField},
    {"setting", 2, 2, "setting KEY V", checkSetting},
    {"console", 1, 1, "console \"TEXT\"", checkConsole},
    {"event", 1, 1, "event \"NAME\"", checkEvent},
    {"count-event", 2, 2, "count-event \"NAME\" N", checkCountEvent},
    {"position", 4, 5, "position PATH X Y Z [TOL]", checkPosition},
    {"near", 2, 3, "near PATH PATH2 [TOL]", checkNear},
    {"timescale", 1, 1, "timescale V", checkTimescale},
    {"gui", 1, 1, "gui \"TEXT\"", checkGui},
    {"picture", 2, 2, "picture PATH \"NAME\"", checkPicture},
    {"volume", 1, 1, "volume V", checkVolume},
};

const CheckRule* findCheck(std::string_view name) {
    for (const CheckRule& s : kChecks)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace

bool ScenarioChecks::isCheck(std::string_view name) {
    return findCheck(name) != nullptr;
}

CheckOutcome ScenarioChecks::evaluate(const std::vector<ScenarioToken>& args) const {
    if (args.empty()) throw ScenarioError("a check is missing (expect CHECK ...)");
    const CheckRule* rule = findCheck(args[0].text);
    if (!rule) {
        std::string names;
        for (const CheckRule& s : kChecks) names += (names.empty() ? "" : ", ") + std::string(s.name);
        throw ScenarioError("unknown check " + inQuotes(args[0].text) + " (checks: " + names + ")");
    }
    Args rest(args.begin() + 1, args.end());
    // The check functions index their arguments without testing the size, up to minArgs, and rely
    // on this test. A rule whose minimum is lower than what its function reads would run past the
    // end.
    if (rest.size() < rule->minArgs || rest.size() > rule->maxArgs)
        throw ScenarioError("wrong number of arguments: " + std::string(rule->usage));
    return rule->run(Ctx{engine_, consoleFrom_}, rest);
}

}  // namespace nr

/*
 * Turns tokens into numbers, booleans, ranges and field names, and looks names up in the class
 * registry and on live components. A field check runs in steps: parseFieldName splits the text,
 * componentOn finds the component, and fieldOf tests the field and its index against it. Numbers
 * in ranges, checks and comparisons all go through numberIn, so they accept the same forms.
 */
#include "platform/scenario/ScenarioValues.h"

#include "platform/scenario/ScenarioError.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldTraits.h"

#include <cmath>
#include <cstdlib>

namespace nr {

namespace {
[[noreturn]] void badArg(std::string_view what, const ScenarioToken& t, std::string_view want) {
    throw ScenarioError(std::string(what) + ": " + inQuotes(t.text) + " is not " + std::string(want));
}
}  // namespace

// strtod needs a terminated string, which a view does not promise, hence the copy. The end test
// refuses `12abc`, and the finite test refuses `nan` and values that overflow, such as `1e999`.
std::optional<double> numberIn(std::string_view s) {
    if (s.empty() || s.size() > 64) return std::nullopt;
    std::string t(s);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A single value is kept in lo. The tolerance applies to it alone; range ends are compared
// exactly.
bool ExpectedNumber::matches(double v, double tolerance) const {
    if (range) return v >= lo && v <= hi;
    return std::fabs(v - lo) <= tolerance;
}

double parseNumberArg(const ScenarioToken& t, std::string_view what) {
    auto v = numberIn(t.text);
    if (!v) badArg(what, t, "a number");
    return *v;
}

int parseIntArg(const ScenarioToken& t, std::string_view what) {
    auto v = parseInt(t.text);
    if (!v) badArg(what, t, "a whole number");
    return *v;
}

bool parseBoolArg(const ScenarioToken& t, std::string_view what) {
    auto v = parseBool(t.text);
    if (!v) badArg(what, t, "true or false");
    return *v;
}

// `2..5` has its dots at 1, so the parts are `2` and `5`. An open range such as `..5` leaves an
// empty part, which numberIn refuses.
ExpectedNumber parseExpectedNumber(const ScenarioToken& t, std::string_view what) {
    ExpectedNumber e;
    e.text = t.text;
    size_t dots = t.text.find("..");
    if (dots == std::string::npos) {
        e.lo = e.hi = parseNumberArg(t, what);
        return e;
    }
    auto lo = numberIn(std::string_view(t.text).substr(0, dots));
    auto hi = numberIn(std::string_view(t.text).substr(dots + 2));
    if (!lo || !hi) badArg(what, t, "a number or a range LO..HI");
    if (*lo > *hi) badArg(what, t, "a range with LO <= HI");
    e.lo = *lo;
    e.hi = *hi;
    e.range = true;
    return e;
}

// The first dot splits type from field. `Door.count[2]` gives type `Door` and field part
// `count[2]`, then index 2 and field `count`. Without brackets the index stays -1, which fieldOf
// reads as no index given.
FieldName parseFieldName(const ScenarioToken& t) {
    FieldName f;
    f.text = t.text;
    size_t dot = t.text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == t.text.size())
        throw ScenarioError(inQuotes(t.text) + " is not TYPE.FIELD");
    f.type = t.text.substr(0, dot);
    f.field = t.text.substr(dot + 1);
    size_t open = f.field.find('[');
    if (open != std::string::npos) {
        std::string idx = f.field.substr(open + 1);
        // For `[]` just `]` remains, one character, so it is refused here as well.
        if (idx.size() < 2 || idx.back() != ']')
            throw ScenarioError(inQuotes(t.text) + ": '[' is not closed");
        idx.pop_back();
        auto n = parseInt(idx);
        if (!n || *n < 0) throw ScenarioError(inQuotes(t.text) + ": the index must be a whole number from 0");
        f.index = *n;
        f.field = f.field.substr(0, open);
        if (f.field.empty()) throw ScenarioError(inQuotes(t.text) + " is not TYPE.FIELD[N]");
    }
    return f;
}

const ClassInfo& classNamed(const std::string& name) {
    const ClassInfo* c = Registry::get().find(name);
    if (!c) throw ScenarioError("no class called " + inQuotes(name));
    return *c;
}

// obj must not be null: it is used before any test.
Component& componentOn(SceneObject* obj, const std::string& type) {
    Component* c = obj->getComponent(classNamed(type));
    if (!c) throw ScenarioError(inQuotes(obj->path()) + " has no " + type + " component");
    return *c;
}

const FieldInfo& fieldOf(const Component& c, const FieldName& name) {
    const FieldInfo* f = c.classInfo().field(name.field);
    if (!f) throw ScenarioError("class " + name.type + " has no field " + inQuotes(name.field));
    if (f->list && name.index < 0)
        throw ScenarioError(name.type + "." + name.field + " is a list: name one element, " + name.type +
                            "." + name.field + "[N]");
    if (!f->list && name.index >= 0) throw ScenarioError(name.type + "." + name.field + " is not a list");
    // The size is read from this component now, so the check holds only until the list changes.
    // With 3 elements, index 2 passes and 3 throws.
    if (f->list && name.index >= f->size(&c))
        throw ScenarioError(name.text + ": " + name.type + "." + name.field + " on " +
                            inQuotes(c.object()->path()) + " has " + std::to_string(f->size(&c)) +
                            " elements");
    return *f;
}

// Tries numbers, then booleans, then exact text. With the default tolerance, `0.50001` matches
// `0.5`. Quoting `1..3` turns the range off, so the text must be equal.
bool valueMatches(std::string_view found, const ScenarioToken& expected, double tolerance) {
    auto fv = numberIn(found);
    if (fv) {
        if (expected.text.find("..") != std::string::npos && !expected.quoted) {
            try {
                return parseExpectedNumber(expected, "value").matches(*fv, tolerance);
            } catch (const ScenarioError&) {
                // Dots in something that is not a valid range, such as `a..b`, make it plain text
                // instead of an error.
                return found == expected.text;
            }
        }
        if (auto ev = numberIn(expected.text)) return std::fabs(*fv - *ev) <= tolerance;
    }
    auto fb = parseBool(found), eb = parseBool(expected.text);
    // A found value that reads as a number is kept out of the boolean comparison.
    if (fb && eb && !fv) return *fb == *eb;
    return found == expected.text;
}

// Adds the escapes that tokenizeScenarioLine removes, so the result reads back as the same text.
std::string inQuotes(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace nr

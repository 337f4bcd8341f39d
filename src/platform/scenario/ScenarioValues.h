#pragma once
// Reading the values of scenario commands: numbers, ranges, TYPE.FIELD names, and the component or field
// they name. Every reader throws ScenarioError with a message that names the argument.

#include "platform/scenario/ScenarioTokenizer.h"

#include <optional>
#include <string>
#include <string_view>

namespace nr {

class ClassInfo;
class Component;
struct FieldInfo;
class SceneObject;

/// A number a check compares with: V (within a tolerance) or a range LO..HI, both ends included.
struct ExpectedNumber {
    double lo = 0;
    double hi = 0;
    bool range = false;
    std::string text;  // as written

    bool matches(double v, double tolerance) const;
};

/// `TYPE.FIELD` or `TYPE.FIELD[N]`.
struct FieldName {
    std::string type;
    std::string field;
    int index = -1;
    std::string text;  // as written
};

double parseNumberArg(const ScenarioToken& t, std::string_view what);
int parseIntArg(const ScenarioToken& t, std::string_view what);
bool parseBoolArg(const ScenarioToken& t, std::string_view what);
ExpectedNumber parseExpectedNumber(const ScenarioToken& t, std::string_view what);
/// A number if the text is one (nothing else around it).
std::optional<double> numberIn(std::string_view s);
FieldName parseFieldName(const ScenarioToken& t);

/// The registered class called `name`; throws when there is none.
const ClassInfo& classNamed(const std::string& name);
/// The component of class `type` on `obj` (or of a class derived from it); throws when it has none.
Component& componentOn(SceneObject* obj, const std::string& type);
/// The field `name.field` of the component, checked against the index (lists need one, values none).
const FieldInfo& fieldOf(const Component& c, const FieldName& name);

/// Compares the text form of a value with what a check expects: numbers numerically (within
/// `tolerance`, or a range), true/false as booleans, anything else as exact text.
bool valueMatches(std::string_view found, const ScenarioToken& expected, double tolerance = 1e-4);

/// Shows a text in double quotes, escaped as a scenario file would write it.
std::string inQuotes(std::string_view s);

}  // namespace nr

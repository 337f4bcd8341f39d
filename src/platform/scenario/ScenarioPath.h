#pragma once
// Paths of scenario files: how a scenario names one object of the active scene or of the objects that
// survive scene loads.
//
//   A/B/C           C under B under the root A (exact names)
//   NAME            the one object called NAME anywhere, active or not
//   @TYPE           the one object carrying a TYPE component (among several, the one active one)
//   @TYPE[N]        the N-th carrier of TYPE, from 0, in scene order
//   @TYPE.FIELD     the object the reference field FIELD of that component points to
//   @TYPE.FIELD[N]  element N of that list field
//   P/#N  P/NAME  P//NAME   child number N, the child called NAME, the one descendant called NAME
//
// `@TYPE[N].FIELD` combines both. Parsing checks the grammar; resolving throws ScenarioMissing when
// a part matches nothing or several objects (the message names the part and lists the matches) and
// ScenarioError when the path itself is wrong for the scene's classes (an unknown class or field).

#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Engine;
class SceneObject;

class ScenarioPath {
  public:
    enum class Head { Anywhere, Root, Type };
    enum class StepKind { Child, Index, Descendant };
    struct Step {
        StepKind kind = StepKind::Child;
        std::string name;  // Child, Descendant
        int index = -1;    // Index
    };

    /// Parses a path; throws ScenarioError naming what is wrong with it.
    static ScenarioPath parse(std::string_view text);

    /// The one object the path names now; throws ScenarioMissing or ScenarioError.
    SceneObject* resolve(Engine& engine) const;

    /// The path as written in the scenario.
    const std::string& text() const { return text_; }
    Head head() const { return head_; }
    /// Object name (Anywhere, Root) or class name (Type).
    const std::string& name() const { return name_; }
    /// The N of @TYPE[N]; -1 when absent.
    int typeIndex() const { return typeIndex_; }
    /// The FIELD of @TYPE.FIELD; empty when absent.
    const std::string& field() const { return field_; }
    /// The N of @TYPE.FIELD[N]; -1 when absent.
    int fieldIndex() const { return fieldIndex_; }
    const std::vector<Step>& steps() const { return steps_; }

  private:
    SceneObject* resolveHead(Engine& engine) const;
    [[noreturn]] void fail(const std::string& part, const std::string& why, bool missing = true) const;

    std::string text_;
    Head head_ = Head::Anywhere;
    std::string name_;
    int typeIndex_ = -1;
    std::string field_;
    int fieldIndex_ = -1;
    std::vector<Step> steps_;
};

}  // namespace nr

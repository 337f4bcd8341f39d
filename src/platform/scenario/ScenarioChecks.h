#pragma once
// The checks of scenario files (`expect CHECK ...`, `wait-until CHECK ...`): each one reads the game's
// state and says whether it holds, what was expected and what was found.

#include "platform/scenario/ScenarioTokenizer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Engine;

struct CheckOutcome {
    bool holds = false;
    std::string expected;
    std::string found;
};

class ScenarioChecks {
  public:
    /// Checks read `engine`; `consoleFrom` is the console record index where the scenario began.
    ScenarioChecks(Engine& engine, size_t consoleFrom) : engine_(engine), consoleFrom_(consoleFrom) {}

    /// Evaluates a check written without the word `expect` (args[0] names the check). Throws
    /// ScenarioError for a malformed check and ScenarioMissing when a path finds no single object.
    CheckOutcome evaluate(const std::vector<ScenarioToken>& args) const;

    /// True when `name` is the name of a check.
    static bool isCheck(std::string_view name);

  private:
    Engine& engine_;
    size_t consoleFrom_;
};

}  // namespace nr

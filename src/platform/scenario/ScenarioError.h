#pragma once
// What stops a scenario file: a fault in the file itself (a bad command, a bad number, an unknown class)
// or an object that a path does not find. wait-until takes the second kind as "not yet".

#include <stdexcept>
#include <string>

namespace nr {

class ScenarioError : public std::runtime_error {
  public:
    explicit ScenarioError(const std::string& what) : std::runtime_error(what) {}
};

/// A path that matched no object, or several where one is meant.
class ScenarioMissing : public ScenarioError {
  public:
    explicit ScenarioMissing(const std::string& what) : ScenarioError(what) {}
};

}  // namespace nr

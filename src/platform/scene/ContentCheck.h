#pragma once
// check-content: loads every scene of the build list, every other scene file and every prefab with the
// loader's full checks, without making anything live.

#include <ostream>
#include <string>

namespace nr {

/// Prints one line per problem and a summary to `out`; returns 0 when everything loads, 1 otherwise.
int checkContent(const std::string& contentDir, std::ostream& out);

}  // namespace nr
